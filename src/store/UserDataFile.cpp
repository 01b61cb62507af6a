/*
 * Reads and writes the user data file image. Writing starts from a UserData: StoredViewOf turns it
 * into a StoredUserData whose texts are views into it, and WriteUserDataImage sends that through
 * ImageWriter in pieces; EncodeUserData gathers the pieces into one string. Reading runs through
 * ReadStored, which steps through the image with Reader and keeps the first damage it meets.
 * ReadStoredUserData, DecodeUserData and SalvageUserData each use that one pass, and ToUserData
 * converts the stored texts. The field order is version, counts, month-first flag, viewed article
 * keys, each list field by field, then three trailer words, and both sides must keep it.
 */
#include "store/UserDataFile.h"

#include <algorithm>
#include <array>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "text/TextEncoding.h"

namespace qen {

std::string UserDataDamage::Describe() const {
    return "damaged at byte " + std::to_string(offset) + ": " + where + " " + why;
}

namespace {

// Little-endian, low byte first: 0x1234 becomes the bytes 0x34 then 0x12.
void AppendU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void AppendU32(std::string& out, std::uint32_t v) {
    // Low byte first as well: 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Reads the image front to back; the first failure is remembered and every later
// read fails too, so the decoder can read straight through and test once.
class Reader {
public:
    explicit Reader(std::string_view image) : image_(image) {}

    bool failed() const { return failed_; }
    std::size_t offset() const { return pos_; }
    const UserDataDamage& damage() const { return damage_; }

    // Cannot underflow, since Bytes checks the remaining size before it advances pos_.
    std::size_t remaining() const { return image_.size() - pos_; }

    // Damage is reported at the start of the field being read: `what`, numbered from 1
    // when it is one of a list. The name is only spelt out for damage, since a full file
    // has tens of thousands of fields.
    void SetField(const char* what, std::size_t index = kNotInList) {
        what_ = what;
        lead_ = "";
        index_ = index;
        // Damage points at the start of the field, not at the byte where it broke. A text whose
        // prefix read but whose bytes ran out is reported at its prefix.
        fieldStart_ = pos_;
    }
    // The count of a list, named by the list: "count of notes".
    void SetCountField(const char* many) {
        SetField(many);
        lead_ = "count of ";
    }

    // Only the first failure is recorded, and later calls leave it as it was. It always returns
    // false, so a caller can write `return Fail(...)`.
    bool Fail(std::string why) {
        if (!failed_) {
            failed_ = true;
            damage_.offset = fieldStart_;
            damage_.where = std::string(lead_) + what_;
            if (index_ != kNotInList) damage_.where += " " + std::to_string(index_ + 1);
            damage_.why = std::move(why);
        }
        return false;
    }

    bool Bytes(std::size_t n, std::string_view& out) {
        if (failed_) return false;
        // Compares against what is left rather than computing pos_ + n, so a huge length such as
        // 0xFFFFFFFF cannot wrap the sum.
        if (image_.size() - pos_ < n) return Fail("runs past the end of the file");
        out = image_.substr(pos_, n);
        pos_ += n;
        return true;
    }

    bool U8(std::uint8_t& v) {
        std::string_view b;
        if (!Bytes(1, b)) return false;
        v = static_cast<std::uint8_t>(b[0]);
        return true;
    }

    bool U16(std::uint16_t& v) {
        std::string_view b;
        if (!Bytes(2, b)) return false;
        v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint8_t>(b[1]) << 8));
        return true;
    }

    bool U32(std::uint32_t& v) {
        std::string_view b;
        if (!Bytes(4, b)) return false;
        v = 0;
        // Builds the value from the highest byte down: the bytes 04 03 02 01 give 0x01020304.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[static_cast<std::size_t>(i)]);
        return true;
    }

    bool Count(std::size_t capacity, std::size_t& n) {
        std::uint32_t raw = 0;
        if (!U32(raw)) return false;
        // The word is read as signed, so FF FF FF FF is -1 and fails as below zero. On any failure
        // `n` is left untouched.
        const auto value = static_cast<std::int32_t>(raw);
        if (value < 0) return Fail("is " + std::to_string(value) + ", below zero");
        if (static_cast<std::size_t>(value) > capacity)
            return Fail("is " + std::to_string(value) + ", above the capacity of " + std::to_string(capacity));
        n = static_cast<std::size_t>(value);
        return true;
    }

    // Length prefix; `utf16` is set for the 0xFF 0xFFFE form, whose real prefix follows.
    bool Length(std::uint32_t& length, bool& utf16) {
        utf16 = false;
        std::uint8_t first = 0;
        if (!U8(first)) return false;
        // A first byte of 0 to 254 is the length itself. 0xFF means a 16-bit word follows. For
        // example, FF 2C 01 gives 300.
        if (first < 0xFF) {
            length = first;
            return true;
        }
        std::uint16_t word = 0;
        if (!U16(word)) return false;
        if (word < 0xFFFE) {
            length = word;
            return true;
        }
        // 0xFFFE is the wide mark, and the real prefix follows it. Only 0xFFFF leads to a 32-bit
        // length.
        if (word == 0xFFFE) {
            utf16 = true;
            return true;
        }
        return U32(length);
    }

    // A text as it stands in the image, without copying it.
    bool Text(StoredText& out) {
        std::uint32_t length = 0;
        bool utf16 = false;
        if (!Length(length, utf16)) return false;
        out.wide = utf16;
        if (utf16) {
            bool nested = false;
            // For a wide text this second prefix counts UTF-16 units, so the bytes taken are twice
            // the length.
            if (!Length(length, nested)) return false;
            if (nested) return Fail("holds a second wide-string mark");
            // Bounded by what is left before the size is reckoned.
            if ((image_.size() - pos_) / 2 < length) return Fail("runs past the end of the file");
            return Bytes(std::size_t{length} * 2, out.bytes);
        }
        return Bytes(length, out.bytes);
    }

    // The tag picks the overload. A text field reads a prefixed text, and a number field reads one
    // 32-bit word.
    bool Field(StoredField& field, std::type_identity<std::string>) { return Text(field.text); }
    bool Field(StoredField& field, std::type_identity<std::uint32_t>) { return U32(field.number); }

private:
    std::string_view image_;
    std::size_t pos_ = 0;
    static constexpr std::size_t kNotInList = static_cast<std::size_t>(-1);
    bool failed_ = false;
    const char* what_ = "";
    const char* lead_ = "";
    std::size_t index_ = kNotInList;
    std::size_t fieldStart_ = 0;
    UserDataDamage damage_;
};

}  // namespace

namespace {

void AppendLengthPrefix(std::string& out, std::size_t n) {
    // Mirrors Reader::Length. 65534 and 65535 must take the seven-byte form, because as a 16-bit
    // word they would read back as the wide mark or the 32-bit escape.
    if (n < 255) {
        out.push_back(static_cast<char>(n));
    } else if (n < 65534) {
        out.push_back(static_cast<char>(0xFF));
        AppendU16(out, static_cast<std::uint16_t>(n));
    } else {
        out.push_back(static_cast<char>(0xFF));
        AppendU16(out, 0xFFFF);
        AppendU32(out, static_cast<std::uint32_t>(n));
    }
}

// Writes an image front to back: small fields are gathered, a large text is handed on as
// it stands, so writing costs no second copy of the data.
class ImageWriter {
public:
    // Holds `write` by reference, so the function passed must outlive the writer.
    explicit ImageWriter(const std::function<bool(std::string_view)>& write) : write_(write) {}

    void U32(std::uint32_t v) { AppendU32(buffer_, v); }
    void Text(const StoredText& text) {
        // The wide form writes the mark and then a prefix counting UTF-16 units, half the byte
        // count.
        if (text.wide) {
            buffer_.push_back(static_cast<char>(0xFF));
            AppendU16(buffer_, 0xFFFE);
            AppendLengthPrefix(buffer_, text.bytes.size() / 2);
        } else {
            AppendLengthPrefix(buffer_, text.bytes.size());
        }
        if (text.bytes.size() < kPiece) {
            buffer_.append(text.bytes);
        } else {
            Flush();
            Hand(text.bytes);
        }
        if (buffer_.size() >= kPiece) Flush();
    }
    void Field(const StoredField& field, std::type_identity<std::string>) { Text(field.text); }
    void Field(const StoredField& field, std::type_identity<std::uint32_t>) { U32(field.number); }
    // Must be called last, or the bytes still gathered are never handed on.
    bool Finish() {
        Flush();
        return ok_;
    }

private:
    static constexpr std::size_t kPiece = std::size_t{64} << 10;

    void Flush() {
        if (!buffer_.empty()) Hand(buffer_);
        buffer_.clear();
    }
    // Once `write` gives false, ok_ stays false, and the short-circuit stops any further call of
    // write_.
    void Hand(std::string_view bytes) { ok_ = ok_ && write_(bytes); }

    const std::function<bool(std::string_view)>& write_;
    std::string buffer_;
    bool ok_ = true;
};

// The text field is a view into `text`, which must outlive the stored field.
StoredField StoredFieldOf(const std::string& text) { return {{text, false}, 0}; }
StoredField StoredFieldOf(std::uint32_t number) { return {{}, number}; }

// The type a field of a list's entries holds, as a tag.
template <typename List, typename Field>
using FieldType = std::type_identity<
    std::remove_cvref_t<decltype(std::declval<const Field&>().Of(std::declval<typename List::Entry&>()))>>;

}  // namespace

void AppendLumString(std::string& out, std::string_view text) {
    AppendLengthPrefix(out, text.size());
    out.append(text);
}

// Fields are laid out column by column, as StoredUserData::Field indexes them. With 3 entries of 2
// fields, slots 0 to 2 hold every first field and slots 3 to 5 every second.
StoredUserData StoredViewOf(const UserData& d) {
    StoredUserData stored;
    stored.MonthFirstDates = d.MonthFirstDates;
    stored.ViewedArticleKeys = {d.ViewedArticleKeys, false};
    ForEachSavedList([&](const auto& list, std::size_t position) {
        const auto& entries = d.*list.entries;
        stored.counts[position] = entries.size();
        auto& fields = stored.fields[position];
        fields.reserve(entries.size() * std::tuple_size_v<decltype(list.fields)>);
        list.ForEachField([&](const auto& field) {
            for (const auto& entry : entries) fields.push_back(StoredFieldOf(field.Of(entry)));
        });
    });
    return stored;
}

bool WriteUserDataImage(const StoredUserData& d, const std::function<bool(std::string_view)>& write) {
    ImageWriter out(write);
    out.U32(static_cast<std::uint32_t>(kUserDataVersion));
    // Counts go in count order, which ReadStored reads in the same order; the lists' own fields
    // follow in list order.
    ForEachSavedListInCountOrder(
        [&](const auto&, std::size_t position) { out.U32(static_cast<std::uint32_t>(d.counts[position])); });
    out.U32(static_cast<std::uint32_t>(d.MonthFirstDates));
    // Written as it is stored, so a wide text read from a file goes back wide.
    out.Text(d.ViewedArticleKeys);
    ForEachSavedList([&](const auto& list, std::size_t position) {
        std::size_t index = 0;
        list.ForEachField([&](const auto& field) {
            for (std::size_t i = 0; i < d.counts[position]; ++i)
                out.Field(d.Field(position, i, index), FieldType<std::remove_cvref_t<decltype(list)>, decltype(field)>{});
            ++index;
        });
    });
    for (auto word : kUserDataTrailer) out.U32(word);
    return out.Finish();
}

std::string EncodeUserData(const UserData& d) {
    std::string out;
    // This sink never refuses, so the writer's result needs no test.
    WriteUserDataImage(StoredViewOf(d), [&](std::string_view bytes) {
        out.append(bytes);
        return true;
    });
    return out;
}

namespace {

// As much of an image as reads whole, front to back.
struct Reading {
    StoredUserData stored;
    bool headerRead = false;  // the counts, the date order and the viewed article keys
    std::size_t listsRead = 0;  // lists read whole, in file order
    // True only when every field and all three trailer words read correctly.
    bool sound = false;
    UserDataDamage damage;
};

Reading ReadStored(std::string_view image) {
    Reading reading;
    Reader r(image);
    StoredUserData& d = reading.stored;
    std::uint32_t version = 0;
    std::uint32_t monthFirst = 0;

    // Each read after a failure does nothing, so the steps below need no test of their own until
    // the end.
    r.SetField("version");
    r.U32(version);
    ForEachSavedListInCountOrder([&](const auto& list, std::size_t position) {
        r.SetCountField(list.many);
        r.Count(list.capacity, d.counts[position]);
    });
    r.SetField("month-first flag");
    r.U32(monthFirst);
    // Any 32-bit value is accepted here and kept as signed.
    d.MonthFirstDates = static_cast<std::int32_t>(monthFirst);
    r.SetField("viewed article keys");
    r.Text(d.ViewedArticleKeys);
    reading.headerRead = !r.failed();

    ForEachSavedList([&](const auto& list, std::size_t position) {
        auto& fields = d.fields[position];
        const std::size_t count = d.counts[position];
        // Room is made only for as many fields as the bytes left could hold (each takes at
        // least one), so a count the file cannot back costs little.
        fields.reserve(std::min(count * std::tuple_size_v<decltype(list.fields)>, r.remaining()));
        list.ForEachField([&](const auto& field) {
            // Stopping on failure keeps a large count from spinning through reads that would all
            // fail. The remaining fields of the list each end at once.
            for (std::size_t i = 0; i < count && !r.failed(); ++i) {
                r.SetField(field.label, i);
                // The slot is added before the read, so a failed field still leaves an entry;
                // SalvageUserData discards that list.
                r.Field(fields.emplace_back(), FieldType<std::remove_cvref_t<decltype(list)>, decltype(field)>{});
            }
        });
        // Once the reader has failed it stays failed, so no later list is counted.
        if (!r.failed()) ++reading.listsRead;
    });
    for (std::size_t i = 0; i < 3 && !r.failed(); ++i) {
        r.SetField("trailer word", i);
        std::uint32_t word = 0;
        // Each word must equal its kUserDataTrailer entry, and nothing after the third word is
        // read.
        if (r.U32(word) && word != kUserDataTrailer[i]) r.Fail("is wrong");
    }

    reading.sound = !r.failed();
    reading.damage = r.damage();
    return reading;
}

// Wide texts are converted to system text here; narrow ones are copied.
void TakeField(std::string& text, const StoredField& stored) { text = StoredTextToSystemText(stored.text); }
void TakeField(std::uint32_t& number, const StoredField& stored) { number = stored.number; }

}  // namespace

// Each list is resized to its count and filled field by field, taking field `index` of entry `i`
// from the same column the writer used.
UserData ToUserData(const StoredUserData& stored) {
    UserData d;
    d.MonthFirstDates = stored.MonthFirstDates;
    d.ViewedArticleKeys = StoredTextToSystemText(stored.ViewedArticleKeys);
    ForEachSavedList([&](const auto& list, std::size_t position) {
        auto& entries = d.*list.entries;
        entries.resize(stored.counts[position]);
        std::size_t index = 0;
        list.ForEachField([&](const auto& field) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                TakeField(field.Of(entries[i]), stored.Field(position, i, index));
            ++index;
        });
    });
    return d;
}

std::string StoredTextToSystemText(const StoredText& text) {
    // A narrow text is built at its size: cheaper than assigning over an empty one.
    return text.wide ? Utf16LeToAnsiWithReferences(text.bytes) : std::string(text.bytes);
}

bool ReadStoredUserData(std::string_view image, StoredUserData& out, UserDataDamage* damage) {
    Reading reading = ReadStored(image);
    // On damage `out` is left as it was.
    if (!reading.sound) {
        if (damage) *damage = std::move(reading.damage);
        return false;
    }
    out = std::move(reading.stored);
    return true;
}

bool DecodeUserData(std::string_view image, UserData& out, UserDataDamage* damage) {
    Reading reading = ReadStored(image);
    // As in ReadStoredUserData, `out` is replaced only when the whole image reads.
    if (!reading.sound) {
        if (damage) *damage = std::move(reading.damage);
        return false;
    }
    out = ToUserData(reading.stored);
    return true;
}

UserDataSalvage SalvageUserData(std::string_view image) {
    Reading reading = ReadStored(image);
    UserDataSalvage salvage;
    if (!reading.sound) salvage.damage = std::move(reading.damage);
    // Without the header no list is kept, and only the damage is reported.
    if (!reading.headerRead) return salvage;
    salvage.headerKept = true;
    salvage.listsKept = reading.listsRead;
    // Copied before the lists past the damage are cleared, so the caller still sees the counts the
    // file claimed.
    salvage.countsInFile = reading.stored.counts;
    // The damaged list and those after it are not kept, not even the part that read.
    for (std::size_t list = reading.listsRead; list < kSavedListCount; ++list) {
        reading.stored.counts[list] = 0;
        reading.stored.fields[list].clear();
    }
    salvage.kept = std::move(reading.stored);
    return salvage;
}

}  // namespace qen
