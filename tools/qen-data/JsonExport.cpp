/*
 * Writes the user data as JSON straight from the stored image: the two root fields, then each
 * saved list in count order, where each entry is either a single text or an object whose time
 * fields are followed by a readable date. All output goes through JsonOut, which gathers bytes in
 * one buffer and writes the buffer to the stream each time it reaches kPiece, so WriteStoreJson
 * must end with Flush. Texts, narrow or wide, are converted to UTF-8 a piece at a time and escaped
 * as they are appended.
 */
#include "qen-data/JsonExport.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "qen-data/QenData.h"
#include "store/SavedLists.h"
#include "text/TextEncoding.h"

namespace qen::qendata {

namespace {

// Bytes of a text converted at a time, and of output gathered before it is written.
constexpr std::size_t kPiece = std::size_t{64} << 10;
static_assert(kPiece % 2 == 0, "a piece of a wide text holds whole code units");

// The text is little-endian UTF-16, so the unit starting at byte `at` has its high byte at `at +
// 1`; a high byte from 0xD8 to 0xDB marks the first half of a surrogate pair.
bool IsHighSurrogate(std::string_view units, std::size_t at) {
    const auto high = static_cast<std::uint8_t>(units[at + 1]);
    return high >= 0xD8 && high < 0xDC;
}

class JsonOut {
public:
    explicit JsonOut(std::ostream& out) : out_(out) {}

    void Raw(std::string_view text) {
        buffer_.append(text);
        // The buffer can exceed kPiece by up to one append before it is written, and it is always
        // emptied whole.
        if (buffer_.size() >= kPiece) Flush();
    }

    // A text of the file, quoted, converted a piece at a time however long it is.
    void Text(const StoredText& text) {
        buffer_ += '"';
        std::string_view rest = text.bytes;
        while (!rest.empty()) {
            // Example: a wide text of 100000 bytes is taken as 65536 bytes, or as 65534 if the
            // unit at byte 65534 is a high surrogate, and the rest is taken on the next pass; the
            // last piece needs no check.
            std::size_t take = std::min(rest.size(), kPiece);
            if (!text.wide) {
                Escaped(SystemTextToUtf8(rest.substr(0, take), References::Keep));
            } else {
                // A pair split between two pieces would become two references.
                if (take < rest.size() && IsHighSurrogate(rest, take - 2)) take -= 2;
                // Wide text goes first to cp1252, with references for characters cp1252 lacks, and
                // then to UTF-8 with those references kept, the same path narrow text takes.
                Escaped(SystemTextToUtf8(Utf16LeToAnsiWithReferences(rest.substr(0, take)), References::Keep));
            }
            rest.remove_prefix(take);
        }
        buffer_ += '"';
    }

    void Flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    // Escaped as nlohmann's dump escapes UTF-8 text; runs that need nothing go in whole.
    void Escaped(std::string_view utf8) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // Bytes from 0x80 up count as plain, so multi-byte UTF-8 sequences pass through unchanged.
        auto plain = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\'; };
        while (!utf8.empty()) {
            const std::size_t run = static_cast<std::size_t>(std::find_if_not(utf8.begin(), utf8.end(), plain) - utf8.begin());
            buffer_.append(utf8.substr(0, run));
            if (run == utf8.size()) break;
            const char c = utf8[run];
            switch (c) {
                case '"': buffer_ += "\\\""; break;
                case '\\': buffer_ += "\\\\"; break;
                case '\b': buffer_ += "\\b"; break;
                case '\f': buffer_ += "\\f"; break;
                case '\n': buffer_ += "\\n"; break;
                case '\r': buffer_ += "\\r"; break;
                case '\t': buffer_ += "\\t"; break;
                default:
                    buffer_ += "\\u00";
                    buffer_ += kDigits[static_cast<unsigned char>(c) >> 4];
                    buffer_ += kDigits[c & 0x0F];
            }
            utf8.remove_prefix(run + 1);
        }
        if (buffer_.size() >= kPiece) Flush();
    }

    std::ostream& out_;
    std::string buffer_;
};

template <typename List>
void WriteEntry(JsonOut& json, const List& list, const StoredUserData& data, std::size_t position, std::size_t entry) {
    using Entry = typename List::Entry;
    if constexpr (std::is_same_v<Entry, std::string>) {
        json.Text(data.Field(position, entry, 0).text);
    } else {
        json.Raw("{");
        std::size_t index = 0;
        // `index` counts only the stored fields, because the date key written below is not a field
        // of the data.
        list.ForEachField([&](const auto& field) {
            const StoredField& stored = data.Field(position, entry, index);
            json.Raw(index == 0 ? "\n      \"" : ",\n      \"");
            json.Raw(field.key);
            json.Raw("\": ");
            // A time is written as its number and again as a date under kDateKey, for example 0
            // and "1970-01-01T00:00:00Z". An import requires the date key to be present but
            // ignores its value.
            if constexpr (kIsNumberField<Entry, decltype(field)>) {
                json.Raw(std::to_string(stored.number));
                json.Raw(",\n      \"");
                json.Raw(kDateKey);
                json.Raw("\": \"" + IsoDate(stored.number) + "\"");
            } else {
                json.Text(stored.text);
            }
            ++index;
        });
        json.Raw("\n    }");
    }
}

}  // namespace

void WriteStoreJson(const StoredUserData& data, std::ostream& out) {
    JsonOut json(out);
    json.Raw("{\n  \"MonthFirstDates\": " + std::to_string(data.MonthFirstDates) + ",\n  \"ViewedArticleKeys\": ");
    json.Text(data.ViewedArticleKeys);
    ForEachSavedListInCountOrder([&](const auto& list, std::size_t position) {
        json.Raw(",\n  \"" + std::string(list.key) + "\": ");
        const std::size_t count = data.counts[position];
        // An empty list is written as [] on the same line, which is how dump(2) writes an empty
        // array.
        if (count == 0) {
            json.Raw("[]");
            return;
        }
        json.Raw("[");
        for (std::size_t entry = 0; entry < count; ++entry) {
            json.Raw(entry == 0 ? "\n    " : ",\n    ");
            WriteEntry(json, list, data, position, entry);
        }
        json.Raw("\n  ]");
    });
    json.Raw("\n}\n");
    // Writes what is left in the buffer below kPiece; without this call the tail of the JSON would
    // never reach `out`.
    json.Flush();
}

}  // namespace qen::qendata
