"""A save that fails at the end, for an ordinary user of an installed package: the user's
data folder has been replaced by a file. Closed with the close box, the program says why
once its window is gone, keeps the changes aside and ends with exit code 3, never a crash;
a start while the folder is still in the way says so; once it is mended the next start offers
the changes and restores them. Ended by SIGTERM, the message goes to standard error and the
next start offers the changes just the same."""
import glob
import json
import os
import shutil
import signal

from harness import DEMO_HELP_HEADING, build_demo_package, check, run_scenario, session, unprivileged
from test_installed_user_data import qen_data, system_folder

SAVE_FAILED = 3
START_FAILED = 2


def block(folder):
    """The user's data folder replaced by a file, as a mistaken command might leave it."""
    shutil.rmtree(folder, ignore_errors=True)
    with open(folder, "w") as in_the_way:
        in_the_way.write("not a folder")


def unsaved(runtime):
    return glob.glob(os.path.join(runtime.home, ".local", "state", "QenRuntime", "LumFileBackups",
                                  "DogTraining.unsaved-*.lum"))


def restore_offered(runtime, package, lum, note, answer):
    runtime.start(package)
    offer = runtime.wait_for_dialog("could not be saved to " + lum + ". Restore them now?")
    runtime.screenshot(f"offer-{answer}")
    runtime.press(offer, answer)
    runtime.wait_for_page_text(DEMO_HELP_HEADING)
    runtime.click_link("Notepad")
    if answer == "Yes":
        runtime.wait_for_page_text(note)


def scenario(args):
    with session(args, "failed_save") as runtime, unprivileged(runtime):
        package = build_demo_package(args, system_folder(runtime, "share"))
        folder = os.path.join(runtime.home, ".local", "share", "QenRuntime")
        lum = os.path.join(folder, "DogTraining.lum")

        runtime.start_on_help_page(package)
        runtime.add_note("Kept aside")
        block(folder)
        runtime.press_close_box("Dog Training Academy")
        message = runtime.wait_for_dialog("Your changes could not be saved to " + lum)
        runtime.screenshot("failed-save")
        check("The software will offer them the next time it opens this file" in runtime._all_text(message),
              "the message does not say what becomes of the changes")
        runtime.press(message, "OK")
        code = runtime.wait_exit()
        check(code == SAVE_FAILED, f"a failed save ended with {code}")
        check(len(unsaved(runtime)) == 1, f"the changes were not kept aside: {unsaved(runtime)}")

        # While the file is in the way, the program says so and starts no further.
        runtime.start(package)
        runtime.press(runtime.wait_for_dialog("Your data cannot be kept in " + folder), "OK")
        check(runtime.wait_exit() == START_FAILED, "a start with the folder in the way did not end as a failed start")

        os.remove(folder)
        restore_offered(runtime, package, lum, "Kept aside", "Yes")
        check(not unsaved(runtime), "the restored changes were offered again")
        check(runtime.close_window() == 0, "the program did not end cleanly")
        titles = [note["title"] for note in json.loads(qen_data(args, "export", lum))["Notes"]]
        check(titles == ["Kept aside"], f"the restored notes are {titles}")

        # A logout or kill: nobody is there to read a message box.
        runtime.start(package)
        runtime.wait_for_page_text(DEMO_HELP_HEADING)
        runtime.add_note("Written at logout")
        block(folder)
        runtime.process.send_signal(signal.SIGTERM)
        check(runtime.wait_exit() == SAVE_FAILED, "a failed save at SIGTERM did not end with its code")
        check("Your changes could not be saved to" in runtime.program_output(), "the failure was not told")
        os.remove(folder)
        restore_offered(runtime, package, lum, "Written at logout", "Yes")
        check(runtime.close_window() == 0, "the program did not end cleanly")


if __name__ == "__main__":
    run_scenario(scenario)
