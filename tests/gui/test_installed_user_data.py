"""An installed copy, run by an ordinary user: a package in a folder only root may write,
opened by QenRuntime, and a program bound to it (the README's distributor recipe) in such a
folder. A note and a playlist entry made in the window survive Ctrl+Q and a restart, in the
user's own data folder, which `qen-data where` names; nothing is written beside the package.
A .lum shipped beside the package is the user's starting data."""
import json
import os
import subprocess

from harness import DEMO_HELP_HEADING, build_demo_package, check, feedsim, run_scenario, session, unprivileged
from test_videos import add_to_playlist, answer_message, niche_videos

SHIPPED_NOTE = "Shipped by the distributor"


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def qen_data(args, *command, stdin=None):
    tool = os.path.join(args.build_dir, "tools", "qen-data", "qen-data")
    return subprocess.run([tool, *command], input=stdin, capture_output=True, text=True, check=True).stdout


def where(runtime, args, package_or_program):
    """What `qen-data where` tells the user who runs it."""
    tool = os.path.join(args.build_dir, "tools", "qen-data", "qen-data")
    return subprocess.run([*runtime.command_prefix, tool, "where", package_or_program], env=runtime.environment(),
                          capture_output=True, text=True, check=True).stdout.strip()


def system_folder(runtime, name):
    """A folder only root may write, as a package manager leaves it."""
    folder = os.path.join(runtime.root, name)
    os.makedirs(folder, mode=0o755)
    os.chmod(folder, 0o755)
    return folder


def fetch_and_add_to_playlist(runtime, video):
    runtime.click_link("Videos")
    answer_message(runtime, "The software will now fetch the latest videos from YouTube")
    answer_message(runtime, "videos were retrieved from YouTube")
    runtime.wait_for_page_text("videos - showing page 1 of")
    add_to_playlist(runtime, video)


def use_and_quit(runtime, video, note):
    """Types a note and adds a video to the playlist, then quits with Ctrl+Q."""
    runtime.add_note(note)
    fetch_and_add_to_playlist(runtime, video)
    key("ctrl+q")
    code = runtime.wait_exit()
    check(code == 0, f"Ctrl+Q ended the program with {code}")


def check_kept(runtime, args, lum, video, notes, *start_args):
    check(os.path.isfile(lum), f"the user data file is not {lum}")
    check(os.stat(lum).st_uid == 65534, "the user data file is not the user's")
    check(os.stat(os.path.dirname(lum)).st_mode & 0o777 == 0o700, "the user's data folder is open to others")
    data = json.loads(qen_data(args, "export", lum))
    check([entry["id"] for entry in data["Playlist"]] == [video[0]], f"the playlist is {data['Playlist']}")
    check(sorted(note["title"] for note in data["Notes"]) == sorted(notes), f"the notes are {data['Notes']}")

    # Started again, the window shows them.
    runtime.start(*start_args)
    runtime.wait_for_page_text("videos - showing page 1 of")
    runtime.click_link("Notepad")
    for note in notes:
        runtime.wait_for_page_text(note)
    runtime.click_link("My Playlist")
    runtime.find("link", video[1])
    check(runtime.close_window() == 0, "the program did not end cleanly")


def scenario(args):
    with session(args, "installed_data") as runtime, feedsim(args, runtime) as simulator:
        videos = niche_videos(simulator)
        share = system_folder(runtime, "share")
        package = build_demo_package(args, share)
        shipped = package[:-4] + ".lum"
        starting = {"MonthFirstDates": 1, "ViewedArticleKeys": "", "CurrentVideos": [], "DeletedVideoIds": [],
                    "Playlist": [], "SavedArticles": [], "Notes": [{"title": SHIPPED_NOTE, "text": "Welcome"}],
                    "DiaryEntries": []}
        qen_data(args, "import", "-", shipped, stdin=json.dumps(starting))
        os.chmod(shipped, 0o644)

        bin_folder = system_folder(runtime, "usr-bin")
        branded = os.path.join(bin_folder, "DogTrainingAcademy")
        subprocess.run([os.path.join(args.build_dir, "tools", "qenpack", "qenpack"), "bind", args.program, package,
                        "-o", branded], check=True, stdout=subprocess.DEVNULL)
        check(os.access(branded, os.X_OK), "the bound program cannot be run as written")
        program = args.program

        with unprivileged(runtime):
            # The package opened by QenRuntime: the QenRuntime settings name.
            runtime.start_on_help_page(package)
            runtime.click_link("Notepad")
            runtime.wait_for_page_text(SHIPPED_NOTE)
            use_and_quit(runtime, videos[0], "Sit before dinner")
            lum = os.path.join(runtime.home, ".local", "share", "QenRuntime", "DogTraining.lum")
            check(where(runtime, args, package) == lum, f"qen-data where says {where(runtime, args, package)}")
            check_kept(runtime, args, lum, videos[0], [SHIPPED_NOTE, "Sit before dinner"], package)
            check(sorted(os.listdir(share)) == ["DogTraining.lum", "DogTraining.qen"],
                  f"something was written beside the package: {os.listdir(share)}")

            # The bound program: its own settings name.
            runtime.args.program = branded
            runtime.start()
            runtime.press(runtime.window_titled("Dog Training Academy"), "Yes")
            runtime.wait_for_page_text(DEMO_HELP_HEADING)
            use_and_quit(runtime, videos[1], "Heel on the left")
            lum = os.path.join(runtime.home, ".local", "share", "DogTrainingAcademy", "DogTrainingAcademy.lum")
            check(where(runtime, args, branded) == lum, f"qen-data where says {where(runtime, args, branded)}")
            check_kept(runtime, args, lum, videos[1], ["Heel on the left"])
            check(os.listdir(bin_folder) == ["DogTrainingAcademy"],
                  f"something was written beside the program: {os.listdir(bin_folder)}")
            runtime.args.program = program


if __name__ == "__main__":
    run_scenario(scenario)
