#include "package/MembersAhead.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace qen {

namespace {

// Below this a thread costs more than it saves.
constexpr std::size_t kBytesWorthAThread = 1 << 20;
constexpr std::size_t kMaxReaders = 2;
// Members read but not yet taken, at most: enough that a reader rarely waits for the
// writer, few enough that large members do not pile up in memory.
constexpr std::size_t kSlotsPerReader = 2;

}  // namespace

MembersAhead::MembersAhead(const ContentPackage& package, std::vector<PackageMember> members)
    : package_(package), members_(std::move(members)) {
    std::size_t total = 0;
    for (const PackageMember& member : members_) total += member.size;
    if (total < kBytesWorthAThread) return;
    const std::size_t readers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxReaders);
    // Sized before any reader starts: readers hold references into it.
    slots_.resize(readers * kSlotsPerReader);
    try {
        for (std::size_t reader = 0; reader < readers; ++reader) readers_.emplace_back(&MembersAhead::Read, this);
    } catch (const std::system_error&) {
        // Not every thread could start: those that did are stopped, and Next reads itself.
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            room_.notify_all();
        }
        for (std::thread& reader : readers_) reader.join();
        readers_.clear();
        slots_.clear();
        claimed_ = 0;
        stopping_ = false;
    }
}

MembersAhead::~MembersAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        room_.notify_all();
    }
    for (std::thread& reader : readers_) reader.join();
}

void MembersAhead::Read() {
    std::string bytes;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The slot of a place within the window holds nothing untaken: the place one
        // window back has been taken.
        room_.wait(lock, [&] {
            return stopping_ || claimed_ >= members_.size() || claimed_ < taken_ + slots_.size();
        });
        if (stopping_ || claimed_ >= members_.size()) return;
        const std::size_t place = claimed_++;
        Slot& slot = slots_[place % slots_.size()];
        // The taker's last buffer comes back here, so no member needs fresh memory.
        std::swap(bytes, slot.bytes);
        lock.unlock();
        const bool read = package_.ReadMember(members_[place], bytes);
        lock.lock();
        std::swap(slot.bytes, bytes);
        slot.read = read;
        slot.ready = true;
        ready_.notify_one();
    }
}

bool MembersAhead::Next(std::string& into) {
    if (taken_ >= members_.size()) return false;
    if (slots_.empty()) return package_.ReadMember(members_[taken_++], into);
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[taken_ % slots_.size()];
    ready_.wait(lock, [&] { return slot.ready; });
    std::swap(into, slot.bytes);
    slot.ready = false;
    ++taken_;
    room_.notify_all();
    return slot.read;
}

}  // namespace qen
