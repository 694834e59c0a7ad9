#pragma once
// Operation-history records: one recoverable edit, stamped with the time, the
// organisation, the user, the operation and the module that made it, followed
// by the value the edit replaced. Samples own lists of them and save them in
// their project-file chunks.

#include "analysis/text/TextConvert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The stamped header. Its 168 bytes are also its stream form:
//   0 reserved int32 (0), 4 time int32 (seconds since 1970 UTC),
//   8 organization[64], 72 user[32], 104 operation[32], 136 module[32];
// integers little-endian, texts zero-terminated and zero-padded.
class St_OperationHistoryItem {
public:
    static constexpr std::size_t HeaderSize = 168;
    static constexpr std::size_t OrganizationOffset = 8, OrganizationSize = 64;
    static constexpr std::size_t UserOffset = 72, UserSize = 32;
    static constexpr std::size_t OperationOffset = 104, OperationSize = 32;
    static constexpr std::size_t ModuleOffset = 136, ModuleSize = 32;

    using HeaderBytes = std::array<unsigned char, HeaderSize>;

    // Zero header, time from the system clock.
    St_OperationHistoryItem();
    virtual ~St_OperationHistoryItem();

    St_OperationHistoryItem(const St_OperationHistoryItem &) = delete;
    St_OperationHistoryItem &operator=(const St_OperationHistoryItem &) = delete;

    // Writes the header; false (and the stream's failure state) when the write failed.
    virtual bool Write(std::ostream &out) const;
    // Reads the header. A short read or a header whose texts are not
    // terminated sets the stream's failure state, returns false and leaves
    // the record unchanged.
    virtual bool Read(std::istream &in);

    std::int32_t GetReserved() const;
    std::int32_t GetTime() const;
    void SetTime(std::int32_t secondsSince1970);

    std::string GetOrganization() const;
    std::string GetUser() const;
    std::string GetOperation() const;
    std::string GetModule() const;
    // Texts longer than their field are cut to the field's width minus one.
    void SetOrganization(std::string_view text);
    void SetUser(std::string_view text);
    void SetOperation(std::string_view text);
    void SetModule(std::string_view text);

    const HeaderBytes &GetHeaderBytes() const { return m_header; }

protected:
    // Reads a header into `header` without touching this record.
    static bool ReadHeader(std::istream &in, HeaderBytes &header);
    void SetHeaderBytes(const HeaderBytes &header) { m_header = header; }

private:
    HeaderBytes m_header{};
};

// A record that can show its old value.
class St_ABT_RecoverableOperationHistoryItem : public St_OperationHistoryItem {
public:
    // Clear the list, fill it with the old value as display texts (or column
    // titles for them) and return their number.
    virtual int GetValueTexts(std::vector<std::string> &texts) const = 0;
    virtual int GetValueTitles(std::vector<std::string> &titles) const = 0;
    // Whether the record holds a usable old value.
    virtual bool IsValid() const = 0;
};

// A recoverable record whose old value is a T, streamed after the header.
template <class T>
class St_RecoverableOperationHistoryItem : public St_ABT_RecoverableOperationHistoryItem {
public:
    T OldValue{};

    bool Write(std::ostream &out) const override
    {
        return St_OperationHistoryItem::Write(out) && WriteValue(out);
    }

    // Header, then the value; on any failure the record keeps its header.
    bool Read(std::istream &in) override
    {
        HeaderBytes header;
        if (!ReadHeader(in, header))
            return false;
        const HeaderBytes previous = GetHeaderBytes();
        SetHeaderBytes(header);
        if (ReadValue(in))
            return true;
        SetHeaderBytes(previous);
        return false;
    }

protected:
    // Stream form of the old value; a failure leaves the stream failed and returns false.
    virtual bool WriteValue(std::ostream &out) const = 0;
    virtual bool ReadValue(std::istream &in) = 0;
};

// The record as a recoverable one, or null.
St_ABT_RecoverableOperationHistoryItem *AsRecoverableItem(St_OperationHistoryItem *item);
const St_ABT_RecoverableOperationHistoryItem *AsRecoverableItem(const St_OperationHistoryItem *item);

// Stream extraction of one record through its virtual Read.
std::istream &ReadHistoryItem(std::istream &in, St_OperationHistoryItem &item);


// Little-endian int32 of the history streams.
bool ReadHistoryInt32(std::istream &in, std::int32_t &value);
bool WriteHistoryInt32(std::ostream &out, std::int32_t value);

// Reads a list count and checks it against the bytes present: `count`
// records of at least `minRecordBytes` each must fit in what is left of the
// stream. A count of 0 or less gives 0. A count that cannot fit, or any
// positive count on a stream that cannot tell its length, sets the stream's
// failure state and returns false.
bool ReadHistoryCount(std::istream &in, std::size_t minRecordBytes, std::int32_t &count);

// A history list in its stream form: int32 count, then the records, each
// read into a reader-constructed Item. All records are read before any is
// handed over: a damaged list leaves `records` unchanged, the stream failed,
// and returns false.
template <class Item>
bool ReadHistoryRecords(std::istream &in, std::size_t minRecordBytes, std::vector<std::unique_ptr<Item>> &records)
{
    std::int32_t count = 0;
    if (!ReadHistoryCount(in, minRecordBytes, count))
        return false;
    std::vector<std::unique_ptr<Item>> read;
    read.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<Item>();
        if (!item->Read(in))
            return false;
        read.push_back(std::move(item));
    }
    records = std::move(read);
    return true;
}

bool WriteHistoryRecords(std::ostream &out, const std::vector<const St_OperationHistoryItem *> &records);

// The names that stamp a record: the organisation of the user database and
// the logged-in user. The login guard installs the provider while it exists.
struct St_LoggedInUserNames {
    std::string organization;
    std::string user;
};
using LoggedInUserNamesProvider = std::function<St_LoggedInUserNames()>;
void SetLoggedInUserNamesProvider(LoggedInUserNamesProvider provider);
// Empty names while no provider is installed.
St_LoggedInUserNames GetLoggedInUserNames();

// Copies the organisation and the logged-in user into the record.
void StampHistoryUser(St_OperationHistoryItem &item);
