/*
 * Hands out run-file objects from one replaceable, shared factory and converts text between wide
 * and 8-bit strings. Creation falls back to an object whose members all throw XComError, so a
 * caller gets an object even with no reader installed and meets the error on first use.
 */
#include "platform/corvatine/Corvatine.h"

namespace corvatine {

namespace {

// No MegaBACE reader is installed: every member fails.
class ClMissingRunFile : public IRunFile {
public:
    void Read(const std::wstring &) override { Fail(); }
    std::shared_ptr<IScanData> ScanData() override { Fail(); }
    std::shared_ptr<IStdHeader> StandardHeader() override { Fail(); }
    std::shared_ptr<IExtHeader> ExtendedHeader() override { Fail(); }

private:
    [[noreturn]] static void Fail() { throw XComError("the MegaBACE run reader is not installed"); }
};

// Built on first use, so a factory can be installed even during static initialisation.
RunFileFactory &Factory()
{
    static RunFileFactory factory;
    return factory;
}

} // namespace

// Only the field matching type is filled; the others keep their defaults.
ClVariant ClVariant::String(std::wstring value)
{
    ClVariant v;
    v.type = En_Type::String;
    v.text = std::move(value);
    return v;
}

ClVariant ClVariant::Int32(int32_t value)
{
    ClVariant v;
    v.type = En_Type::Int32;
    v.integer = value;
    return v;
}

ClVariant ClVariant::Floats(std::vector<float> values)
{
    ClVariant v;
    v.type = En_Type::FloatArray;
    v.floats = std::move(values);
    return v;
}

ClVariant ClVariant::UInt32s(std::vector<uint32_t> values)
{
    ClVariant v;
    v.type = En_Type::UInt32Array;
    v.unsigneds = std::move(values);
    return v;
}

RunFileFactory SetRunFileFactory(RunFileFactory factory)
{
    RunFileFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<IRunFile> CreateRunFile()
{
    // An empty factory and one that returns null both lead to the fallback.
    if (Factory())
        if (auto file = Factory()())
            return file;
    return std::make_unique<ClMissingRunFile>();
}

std::string WideToAnsi(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    // The unsigned cast sends a negative wchar_t to '?' as well.
    for (wchar_t c : text)
        out += static_cast<uint32_t>(c) <= 0xFF ? char(c) : '?';
    return out;
}

std::wstring AnsiToWide(const std::string &text)
{
    std::wstring out;
    out.reserve(text.size());
    // Without the unsigned step, byte 0xE9 could widen to a negative value instead of 233.
    for (char c : text)
        out += wchar_t(static_cast<unsigned char>(c));
    return out;
}

} // namespace corvatine
