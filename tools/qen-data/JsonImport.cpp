/*
 * Reads the store's JSON from a JsonSource and builds UserData as nlohmann's SAX parser reports
 * each event. JsonBytes pulls the source in kPiece chunks and counts the bytes it hands out, and
 * JsonByteIterator lets the parser read those bytes as an input range. StoreBuilder checks each
 * event against ListShapes and a stack of frames, one for each open store, list, entry or skipped
 * container. The size of the file that would be written is summed from each text and time as they
 * arrive, so the limit is hit during parsing. The first failure is kept and stops the parse, and
 * ReadStoreJson moves the data out only when there was none.
 */
#include "qen-data/JsonImport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>
#include <vector>

#include "files/FileIO.h"
#include "qen-data/QenData.h"
#include "store/SavedLists.h"

namespace qen::qendata {

std::size_t JsonText::Read(char* into, std::size_t count) {
    const std::size_t take = std::min(count, rest_.size());
    std::memcpy(into, rest_.data(), take);
    rest_.remove_prefix(take);
    return take;
}

std::size_t JsonFile::Read(char* into, std::size_t count) {
    // The bytes left in the file bound the read, so a read at the end returns 0 without calling
    // ReadAt.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, file_->Size() - offset_));
    if (take == 0 || !failure_.empty()) return 0;
    // A failed read returns 0, which ends the parser's input just as the end of the file would;
    // Failure is how the two are told apart.
    if (!file_->ReadAt(offset_, into, take)) {
        failure_ = "the file could not be read to its end";
        return 0;
    }
    offset_ += take;
    return take;
}

std::size_t JsonStream::Read(char* into, std::size_t count) {
    if (!failure_.empty()) return 0;
    // A short read at the stream's end is expected: gcount gives what was read, and 0 ends the
    // input.
    in_.read(into, static_cast<std::streamsize>(count));
    const auto got = static_cast<std::size_t>(in_.gcount());
    read_ += got;
    // Example: with a limit of 100, a first read that gets 150 bytes fails at once and hands the
    // parser none of them.
    if (read_ > limit_) {
        failure_ = "it is larger than " + std::to_string(limit_) + " bytes";
        return 0;
    }
    return got;
}

namespace {

constexpr std::size_t kPiece = std::size_t{64} << 10;

// The bytes of a source handed to the parser one at a time, and how many so far.
class JsonBytes {
public:
    explicit JsonBytes(JsonSource& source) : source_(source), buffer_(kPiece) {}

    bool AtEnd() {
        // While buffered bytes remain, or once the source has returned 0, no read is made;
        // `ended_` keeps a finished source from being asked again.
        if (at_ < filled_ || ended_) return at_ >= filled_;
        filled_ = source_.Read(buffer_.data(), buffer_.size());
        at_ = 0;
        ended_ = filled_ == 0;
        return ended_;
    }
    char Current() const { return buffer_[at_]; }
    void Next() {
        ++at_;
        ++handed_;
    }
    // The position of the byte the parser took last.
    std::uint64_t LastOffset() const { return handed_ == 0 ? 0 : handed_ - 1; }

private:
    JsonSource& source_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    // The bytes handed to the parser across all refills, used for error offsets.
    std::uint64_t handed_ = 0;
};

// The parser's view of JsonBytes; the default one is the end.
class JsonByteIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    JsonByteIterator() = default;
    explicit JsonByteIterator(JsonBytes& bytes) : bytes_(&bytes) {}

    char operator*() const { return bytes_->Current(); }
    JsonByteIterator& operator++() {
        bytes_->Next();
        return *this;
    }
    // Only the end state is compared. The parser compares against the default iterator, which is
    // always at its end, so this is true exactly when the bytes are used up; C++20 derives != from
    // it. AtEnd may read the source.
    bool operator==(const JsonByteIterator& other) const { return AtEnd() == other.AtEnd(); }

private:
    bool AtEnd() const { return bytes_ == nullptr || bytes_->AtEnd(); }

    JsonBytes* bytes_ = nullptr;
};

// What the store's JSON holds, for checking values as they arrive.
struct FieldShape {
    // Text and Number fields are stored; Date names the readable copy written after a Number,
    // which is accepted and not stored.
    enum class Kind { Text, Number, Date } kind;
    std::string key;
    std::size_t slot;  // its place among the entry's fields (a date has none)
};

struct ListShape {
    std::string key;
    std::size_t position;  // in file order
    std::size_t capacity;
    bool wholeEntry;                // each entry is one text
    std::vector<FieldShape> fields;  // of an entry that is an object
};

// Each Number field is followed in `fields` by a Date field, so a field's index in `fields` and
// its `slot` differ. For an entry with a time and then a title, `fields` holds time (slot 0),
// date, title (slot 1). The index in `fields` is the field's bit in Frame::seen.
std::vector<ListShape> MakeListShapes() {
    std::vector<ListShape> shapes;
    ForEachSavedListInCountOrder([&](const auto& list, std::size_t position) {
        using Entry = typename std::remove_cvref_t<decltype(list)>::Entry;
        ListShape shape{list.key, position, list.capacity, std::is_same_v<Entry, std::string>, {}};
        if (!shape.wholeEntry) {
            std::size_t slot = 0;
            list.ForEachField([&](const auto& field) {
                const bool number = kIsNumberField<Entry, decltype(field)>;
                shape.fields.push_back({number ? FieldShape::Kind::Number : FieldShape::Kind::Text, field.key, slot++});
                if (number) shape.fields.push_back({FieldShape::Kind::Date, kDateKey, 0});
            });
        }
        shapes.push_back(std::move(shape));
    });
    return shapes;
}

const std::vector<ListShape>& ListShapes() {
    // Built once, on first use, and shared by every parse.
    static const std::vector<ListShape> shapes = MakeListShapes();
    return shapes;
}

// The store's own fields beside its lists.
enum RootField : std::size_t { kMonthFirstDates, kViewedArticleKeys, kFirstList };
constexpr const char* kRootName = "the store";

std::string RootKey(std::size_t field) {
    if (field == kMonthFirstDates) return "MonthFirstDates";
    if (field == kViewedArticleKeys) return "ViewedArticleKeys";
    return ListShapes()[field - kFirstList].key;
}

// The bytes a text takes in the file: its length prefix and itself.
std::uint64_t StoredSize(std::size_t length) { return (length < 255 ? 1 : length < 65534 ? 3 : 7) + std::uint64_t{length}; }

// Counts, the date order and the trailer.
constexpr std::uint64_t kFixedFileBytes = 4 * 8 + 4 * 3;

// The parser's string is taken by reference so that an ASCII text can be moved out; in that case
// `utf8` is left moved-from.
std::string Ansi(std::string& utf8) {
    // Text in ASCII is the same in cp1252: kept rather than copied, however long.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::move(utf8);
    return Utf8ToAnsi(utf8);
}

// nlohmann's SAX interface: builds the user data as the parser reads, refusing at the first
// value the store cannot hold.
class StoreBuilder {
public:
    StoreBuilder(const JsonBytes& bytes, std::uint64_t maxFileBytes) : bytes_(bytes), maxFileBytes_(maxFileBytes) {}

    bool null() { return Value(Kind::Other); }
    bool boolean(bool) { return Value(Kind::Other); }
    bool number_integer(std::int64_t value) { return Value(Kind::Whole, nullptr, value); }
    bool number_unsigned(std::uint64_t value) {
        // Values above INT64_MAX are clamped to it, and every range check below still rejects that
        // value.
        return Value(Kind::Whole, nullptr, value > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(value));
    }
    bool number_float(double, const std::string&) { return Value(Kind::Other); }
    bool string(std::string& value) { return Value(Kind::Text, &value); }
    bool binary(std::vector<std::uint8_t>&) { return Value(Kind::Other); }
    bool start_object(std::size_t) { return Open(Kind::Object); }
    bool start_array(std::size_t) { return Open(Kind::Array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& key) { return Key(key); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        // The parser's position counts bytes read, so one less is the offset of the byte it
        // stopped at, the same convention LastOffset uses.
        return Fail("not valid JSON (or not UTF-8) at byte " + std::to_string(position == 0 ? 0 : position - 1));
    }

    UserData& Data() { return data_; }
    const std::string& Error() const { return error_; }

private:
    enum class Kind { Text, Whole, Other, Object, Array };

    // One frame for each container being read: the store object, a list array, an entry object, or
    // a container whose contents are ignored.
    struct Frame {
        enum class Of { Store, List, Entry, Skipped } of;
        const ListShape* list = nullptr;
        std::size_t entries = 0;     // a list's entries so far
        std::uint32_t seen = 0;      // the store's or an entry's fields so far, a bit each
        std::size_t pending = 0;     // the field whose value comes next
        std::size_t nesting = 0;     // containers open inside a skipped one
    };

    // Returning false makes the parser stop. Only the first message is kept.
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    // `entries` has already been counted for the current entry, so its index is entries - 1, and
    // the first entry of a list is [0].
    std::string Item(const Frame& list) const { return list.list->key + "[" + std::to_string(list.entries - 1) + "]"; }
    std::string EntryName() const { return Item(frames_[frames_.size() - 2]); }

    bool Open(Kind kind) {
        // The root object is depth 1, a list depth 2 and an entry depth 3.
        if (++depth_ > kMaxJsonDepth)
            return Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " +
                        std::to_string(bytes_.LastOffset()));
        return Value(kind);
    }

    bool Close() {
        --depth_;
        Frame& top = frames_.back();
        // Inside a skipped container, the closes of its inner containers only lower `nesting`; the
        // close of the skipped container itself falls through and pops its frame.
        if (top.of == Frame::Of::Skipped && top.nesting > 0) {
            --top.nesting;
            return true;
        }
        // Counting continued past capacity, so the message gives the full count: a list of
        // capacity 2000 given 2003 entries is reported as holding 2003.
        if (top.of == Frame::Of::List && top.entries > top.list->capacity)
            return Fail(top.list->key + " holds " + std::to_string(top.entries) + " entries, above its capacity of " +
                        std::to_string(top.list->capacity));
        if (top.of == Frame::Of::Store)
            for (std::size_t field = 0; field < kFirstList + ListShapes().size(); ++field)
                if (!(top.seen & (1u << field))) return Fail(std::string(kRootName) + " has no field \"" + RootKey(field) + "\"");
        // Every entry field must be present, including each date key, even though the date's value
        // is ignored.
        if (top.of == Frame::Of::Entry)
            for (std::size_t field = 0; field < top.list->fields.size(); ++field)
                if (!(top.seen & (1u << field)))
                    return Fail(EntryName() + " has no field \"" + top.list->fields[field].key + "\"");
        frames_.pop_back();
        return true;
    }

    bool Key(const std::string& key) {
        Frame& top = frames_.back();
        if (top.of == Frame::Of::Skipped) return true;
        const std::string where = top.of == Frame::Of::Store ? kRootName : EntryName();
        std::size_t field = 0;
        if (top.of == Frame::Of::Store) {
            while (field < kFirstList + ListShapes().size() && RootKey(field) != key) ++field;
            if (field == kFirstList + ListShapes().size()) return Fail(where + " has an unknown field \"" + key + "\"");
        } else {
            const std::vector<FieldShape>& fields = top.list->fields;
            while (field < fields.size() && fields[field].key != key) ++field;
            if (field == fields.size()) return Fail(where + " has an unknown field \"" + key + "\"");
        }
        // Each field's index is its bit in `seen`, so a repeated key is found without a set.
        if (top.seen & (1u << field)) return Fail(where + " has the field \"" + key + "\" twice");
        top.seen |= 1u << field;
        // `pending` tells Value which field the next value belongs to.
        top.pending = field;
        return true;
    }

    bool Value(Kind kind, std::string* text = nullptr, std::int64_t whole = 0) {
        // The first event opens the root; only an object is accepted, and it becomes the Store
        // frame.
        if (frames_.empty()) {
            if (kind != Kind::Object) return Fail(std::string(kRootName) + " is not an object");
            frames_.push_back({Frame::Of::Store});
            return true;
        }
        Frame& top = frames_.back();
        switch (top.of) {
            case Frame::Of::Skipped:
                // Only containers change `nesting`, and Close undoes each one as it ends.
                if (kind == Kind::Object || kind == Kind::Array) ++top.nesting;
                return true;
            case Frame::Of::Store:
                return StoreValue(top.pending, kind, text, whole);
            case Frame::Of::List:
                return EntryValue(top, kind, text);
            case Frame::Of::Entry:
                return FieldValue(top.list->fields[top.pending], kind, text, whole);
        }
        return false;
    }

    bool StoreValue(std::size_t field, Kind kind, std::string* text, std::int64_t whole) {
        const std::string where = std::string(kRootName) + "." + RootKey(field);
        if (field == kMonthFirstDates) {
            if (kind != Kind::Whole) return Fail(where + " is not a whole number");
            if (whole < INT32_MIN || whole > INT32_MAX)
                return Fail(where + " is outside " + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX));
            data_.MonthFirstDates = static_cast<std::int32_t>(whole);
            return true;
        }
        if (field == kViewedArticleKeys) {
            if (kind != Kind::Text) return Fail(where + " is not a text");
            return TakeText(*text, data_.ViewedArticleKeys);
        }
        // Every other store field is a list and must be an array; its entries then arrive with a
        // List frame on top.
        if (kind != Kind::Array) return Fail(RootKey(field) + " is not a list");
        frames_.push_back({Frame::Of::List, &ListShapes()[field - kFirstList]});
        return true;
    }

    bool EntryValue(Frame& list, Kind kind, std::string* text) {
        const ListShape& shape = *list.list;
        // Past the capacity entries are only counted, so the message can say how many.
        if (++list.entries > shape.capacity) return Skip(kind);
        if (shape.wholeEntry) {
            if (kind != Kind::Text) return Fail(Item(list) + " is not a text");
            std::string entry;
            if (!TakeText(*text, entry)) return false;
            WithList(shape.position, [&](auto& entries) {
                // WithList calls the lambda for every list type, so the push is compiled only
                // where the entries are strings.
                if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(entries)>::value_type, std::string>)
                    entries.push_back(std::move(entry));
            });
            return true;
        }
        if (kind != Kind::Object) return Fail(Item(list) + " is not an object");
        // An object entry is added empty and filled field by field through PutField, which writes
        // to the list's last entry.
        WithList(shape.position, [](auto& entries) { entries.emplace_back(); });
        frames_.push_back({Frame::Of::Entry, &shape});
        return true;
    }

    bool FieldValue(const FieldShape& field, Kind kind, std::string* text, std::int64_t whole) {
        const std::string where = EntryName() + "." + field.key;
        const ListShape& list = *frames_.back().list;
        switch (field.kind) {
            case FieldShape::Kind::Date:
                // A date's value may be anything, even a container, and is passed over.
                return Skip(kind);
            case FieldShape::Kind::Text: {
                if (kind != Kind::Text) return Fail(where + " is not a text");
                std::string value;
                if (!TakeText(*text, value)) return false;
                PutField(list.position, field.slot, std::move(value), 0);
                return true;
            }
            case FieldShape::Kind::Number:
                if (kind != Kind::Whole) return Fail(where + " is not a whole number");
                // A time is kept as a uint32, so it must be from 0 to UINT32_MAX.
                if (whole < 0 || whole > UINT32_MAX) return Fail(where + " is outside 0 to " + std::to_string(UINT32_MAX));
                fileBytes_ += 4;  // far below the limit: a diary holds 2000 entries
                PutField(list.position, field.slot, {}, static_cast<std::uint32_t>(whole));
                return true;
        }
        return false;
    }

    // A value nobody keeps; a container's insides are passed over as they come.
    bool Skip(Kind kind) {
        // A scalar needs nothing. A container gets a Skipped frame, so its contents are ignored
        // until it closes.
        if (kind == Kind::Object || kind == Kind::Array) frames_.push_back({Frame::Of::Skipped});
        return true;
    }

    bool TakeText(std::string& utf8, std::string& into) {
        into = Ansi(utf8);
        // Adds the length prefix plus the text's own bytes: a 10-byte text adds 11, a 300-byte
        // text 303, and a 70000-byte text 70007.
        fileBytes_ += StoredSize(into.size());
        // The limit is checked after each text, so the message names the byte the parser had
        // reached.
        if (fileBytes_ > maxFileBytes_)
            return Fail("the user data file would be larger than the " + std::to_string(maxFileBytes_) +
                        " bytes the runtime reads, at byte " + std::to_string(bytes_.LastOffset()));
        return true;
    }

    // Calls f(entries) with the entries of the list at `position`.
    template <typename F>
    void WithList(std::size_t position, F&& f) {
        // The lambda is instantiated for each list's type, but only the list at `position` is
        // passed to `f`.
        ForEachSavedList([&](const auto& list, std::size_t at) {
            if (at == position) f(data_.*list.entries);
        });
    }

    // Field `slot` of the last entry of the list at `position`.
    void PutField(std::size_t position, std::size_t slot, std::string text, std::uint32_t number) {
        ForEachSavedList([&](const auto& list, std::size_t at) {
            if (at != position) return;
            using Entry = typename std::remove_cvref_t<decltype(list)>::Entry;
            if constexpr (!std::is_same_v<Entry, std::string>) {
                std::size_t index = 0;
                list.ForEachField([&](const auto& field) {
                    // Slots count the real fields in ForEachField order, the order in which
                    // MakeListShapes numbered them, so `slot` finds the same field.
                    if (index++ != slot) return;
                    if constexpr (kIsNumberField<Entry, decltype(field)>)
                        field.Of((data_.*list.entries).back()) = number;
                    else
                        field.Of((data_.*list.entries).back()) = std::move(text);
                });
            }
        });
    }

    const JsonBytes& bytes_;
    const std::uint64_t maxFileBytes_;
    UserData data_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    // Starts at the bytes every file has, before any text or time is added.
    std::uint64_t fileBytes_ = kFixedFileBytes;
    std::string error_;
};

}  // namespace

bool ReadStoreJson(JsonSource& source, UserData& out, std::string& error, std::uint64_t maxFileBytes) {
    JsonBytes bytes(source);
    StoreBuilder builder(bytes, maxFileBytes);
    // The default iterator is the end. Parsing stops early as soon as a handler returns false.
    const bool parsed = nlohmann::json::sax_parse(JsonByteIterator(bytes), JsonByteIterator(), &builder);
    // A failed source returns 0, which JsonBytes treats as the end of input, so parsing then fails
    // with a JSON message of its own.
    if (!parsed || !builder.Error().empty()) {
        error = builder.Error().empty() ? "not valid JSON (or not UTF-8)" : builder.Error();
        return false;
    }
    // `out` is replaced only here, after a parse with no error.
    out = std::move(builder.Data());
    return true;
}

}  // namespace qen::qendata
