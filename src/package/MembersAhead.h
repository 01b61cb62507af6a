#pragma once
// A package's members read and deciphered ahead of their use, on threads of their own when
// they are large enough to be worth it: while one member is written the next ones are
// deciphered, two at a time on a machine with the cores for it, so building a site costs
// little more than writing its files.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "package/ContentPackage.h"
#include "package/PackageFormat.h"

namespace qen {

class MembersAhead {
public:
    // Starts on `members` of `package`, which must outlive this.
    MembersAhead(const ContentPackage& package, std::vector<PackageMember> members);
    ~MembersAhead();
    MembersAhead(const MembersAhead&) = delete;
    MembersAhead& operator=(const MembersAhead&) = delete;

    // The next member's bytes, in the order given; false when it could not be read (or
    // every member was taken). `into` may come back with another buffer's memory.
    bool Next(std::string& into);

private:
    // A member read ahead, waiting to be taken; the slot of place p is p modulo their count.
    struct Slot {
        std::string bytes;
        bool read = false;
        bool ready = false;
    };

    // Each reader takes the next member nobody has claimed, so a run of large members is
    // shared out instead of falling to one reader.
    void Read();

    const ContentPackage& package_;
    const std::vector<PackageMember> members_;
    std::size_t taken_ = 0;
    std::size_t claimed_ = 0;

    std::mutex mutex_;
    std::condition_variable ready_;  // the taker waits for its member
    std::condition_variable room_;   // readers wait for a free slot
    std::vector<Slot> slots_;        // none: Next reads on the caller's thread
    bool stopping_ = false;
    std::vector<std::thread> readers_;
};

}  // namespace qen
