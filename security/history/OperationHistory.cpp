/*
 * Implements the history records and their stream helpers. A record lives in memory as the same
 * 168 bytes it has in the stream, so setters and getters work directly on those bytes and Write
 * copies them out unchanged. Reading checks a header before it replaces the old one, and a list
 * count is tested against the remaining bytes before records are read. One shared provider
 * supplies the names that StampHistoryUser puts into a record.
 */
#include "security/history/OperationHistory.h"

#include "platform/bytes/ByteStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace {

// A function-local static is built on first use, so a provider can be installed even during
// another file's static initialization.
LoggedInUserNamesProvider &NamesProvider()
{
    static LoggedInUserNamesProvider provider;
    return provider;
}

std::string GetText(const St_OperationHistoryItem::HeaderBytes &header, std::size_t offset, std::size_t size)
{
    const char *begin = reinterpret_cast<const char *>(header.data() + offset);
    // strnlen stops at the field's end, so a text without a zero cannot run into the next field.
    return std::string(begin, strnlen(begin, size));
}

void PutText(St_OperationHistoryItem::HeaderBytes &header, std::size_t offset, std::size_t size,
             std::string_view text)
{
    unsigned char *field = header.data() + offset;
    // Clearing the whole field first removes the tail of a longer earlier text. The copy then
    // leaves at least one zero: a 40-byte user name in the 32-byte field keeps 31 bytes.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool IsTerminated(const St_OperationHistoryItem::HeaderBytes &header, std::size_t offset, std::size_t size)
{
    return std::memchr(header.data() + offset, 0, size) != nullptr;
}

} // namespace

St_OperationHistoryItem::St_OperationHistoryItem()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    SetTime(static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

St_OperationHistoryItem::~St_OperationHistoryItem() = default;

bool St_OperationHistoryItem::Write(std::ostream &out) const
{
    WritePlainArray(out, m_header.data(), m_header.size());
    return static_cast<bool>(out);
}

bool St_OperationHistoryItem::Read(std::istream &in)
{
    // A local buffer, so a short read cannot leave m_header half filled.
    HeaderBytes header;
    if (!ReadHeader(in, header))
        return false;
    m_header = header;
    return true;
}

bool St_OperationHistoryItem::ReadHeader(std::istream &in, HeaderBytes &header)
{
    if (!ReadPlainArray(in, header.data(), header.size())) {
        // Callers such as ReadHistoryItem pass on only the stream, so the failure must show in its
        // state.
        in.setstate(std::ios::failbit);
        return false;
    }
    // Only the four texts are checked; the reserved number and the time may hold any value.
    if (!IsTerminated(header, OrganizationOffset, OrganizationSize) || !IsTerminated(header, UserOffset, UserSize) ||
        !IsTerminated(header, OperationOffset, OperationSize) || !IsTerminated(header, ModuleOffset, ModuleSize)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

std::int32_t St_OperationHistoryItem::GetReserved() const
{
    return static_cast<std::int32_t>(LoadLe32(m_header.data()));
}

std::int32_t St_OperationHistoryItem::GetTime() const
{
    return static_cast<std::int32_t>(LoadLe32(m_header.data() + 4));
}

void St_OperationHistoryItem::SetTime(std::int32_t secondsSince1970)
{
    // The cast keeps the bit pattern, so times before 1970 survive: -1 is stored as four FF bytes
    // and GetTime returns -1 again.
    StoreLe32(m_header.data() + 4, static_cast<std::uint32_t>(secondsSince1970));
}

std::string St_OperationHistoryItem::GetOrganization() const
{
    return GetText(m_header, OrganizationOffset, OrganizationSize);
}

std::string St_OperationHistoryItem::GetUser() const { return GetText(m_header, UserOffset, UserSize); }

std::string St_OperationHistoryItem::GetOperation() const { return GetText(m_header, OperationOffset, OperationSize); }

std::string St_OperationHistoryItem::GetModule() const { return GetText(m_header, ModuleOffset, ModuleSize); }

void St_OperationHistoryItem::SetOrganization(std::string_view text)
{
    PutText(m_header, OrganizationOffset, OrganizationSize, text);
}

void St_OperationHistoryItem::SetUser(std::string_view text) { PutText(m_header, UserOffset, UserSize, text); }

void St_OperationHistoryItem::SetOperation(std::string_view text)
{
    PutText(m_header, OperationOffset, OperationSize, text);
}

void St_OperationHistoryItem::SetModule(std::string_view text) { PutText(m_header, ModuleOffset, ModuleSize, text); }

St_ABT_RecoverableOperationHistoryItem *AsRecoverableItem(St_OperationHistoryItem *item)
{
    return dynamic_cast<St_ABT_RecoverableOperationHistoryItem *>(item);
}

const St_ABT_RecoverableOperationHistoryItem *AsRecoverableItem(const St_OperationHistoryItem *item)
{
    return dynamic_cast<const St_ABT_RecoverableOperationHistoryItem *>(item);
}

std::istream &ReadHistoryItem(std::istream &in, St_OperationHistoryItem &item)
{
    // The result is dropped because the stream carries it; a Read override must therefore set the
    // failure state itself.
    item.Read(in);
    return in;
}

bool ReadHistoryInt32(std::istream &in, std::int32_t &value) { return ReadInt32LE(in, value); }

bool WriteHistoryInt32(std::ostream &out, std::int32_t value) { return WriteInt32LE(out, value); }

bool ReadHistoryCount(std::istream &in, std::size_t minRecordBytes, std::int32_t &count)
{
    std::int32_t value = 0;
    if (!ReadHistoryInt32(in, value))
        return false;
    if (value <= 0) {
        count = 0;
        return true;
    }
    const std::int64_t left = StreamBytesLeft(in);
    // Multiplied in 64 bits: 20,000,000 records of 168 bytes need 3,360,000,000, too much for an
    // int32. A minimum of 0 counts as 1, so the stream's length still limits the count.
    const auto need = static_cast<std::int64_t>(value) * static_cast<std::int64_t>(std::max<std::size_t>(minRecordBytes, 1));
    // With 500 bytes left, 3 records of 168 bytes need 504 and are refused before
    // ReadHistoryRecords reserves memory for them.
    if (left < 0 || need > left) {
        in.setstate(std::ios::failbit);
        return false;
    }
    count = value;
    return true;
}

// The count goes out before the records, so a null entry or a write failure leaves a partial list
// in the stream; the caller must discard that output on false.
bool WriteHistoryRecords(std::ostream &out, const std::vector<const St_OperationHistoryItem *> &records)
{
    if (records.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        out.setstate(std::ios::failbit);
        return false;
    }
    if (!WriteHistoryInt32(out, static_cast<std::int32_t>(records.size())))
        return false;
    for (const St_OperationHistoryItem *record : records) {
        if (!record) {
            out.setstate(std::ios::failbit);
            return false;
        }
        if (!record->Write(out))
            return false;
    }
    return true;
}

void SetLoggedInUserNamesProvider(LoggedInUserNamesProvider provider) { NamesProvider() = std::move(provider); }

St_LoggedInUserNames GetLoggedInUserNames()
{
    const LoggedInUserNamesProvider &provider = NamesProvider();
    // Calling an empty std::function throws, hence the test; installing an empty provider thus
    // switches back to empty names.
    return provider ? provider() : St_LoggedInUserNames{};
}

// Overwrites both fields, so without a provider an earlier stamp is blanked.
void StampHistoryUser(St_OperationHistoryItem &item)
{
    const St_LoggedInUserNames names = GetLoggedInUserNames();
    item.SetOrganization(names.organization);
    item.SetUser(names.user);
}
