/*
 * Creates and checks password hashes with libsodium, under one cost setting shared by the whole
 * process. Both directions apply the same length limits and the same policy cost, so a stored hash
 * is accepted only if it is at least as costly as the current setting asks.
 */
#include "security/core/PasswordHash.h"

#include <sodium.h>

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace {

En_PasswordHashCost g_cost = En_PasswordHashCost::Interactive;

void InitSodium()
{
    // The static runs the initialisation once, even with several threads. A failed result is kept
    // too, so each later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

struct St_HashCost {
    unsigned long long ops;
    std::size_t mem; // bytes
};

St_HashCost PolicyCost()
{
    if (g_cost == En_PasswordHashCost::Minimal)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

// Reads the unsigned number after `key` ("m=", "t=") in the parameter field.
bool ReadParameter(std::string_view params, std::string_view key, unsigned long long &value)
{
    const std::size_t at = params.find(key);
    // The key must start the field or follow a comma. In "m=65536,t=2,p=1" the key "t=" is found
    // at 8, right after the comma at 7.
    if (at == std::string_view::npos || (at > 0 && params[at - 1] != ','))
        return false;
    const char *first = params.data() + at + key.size();
    const char *last = params.data() + params.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end != first && (end == last || *end == ',');
}

// An Argon2id hash string at least as costly as the policy asks.
bool MeetsPolicyCost(std::string_view hash)
{
    constexpr std::string_view prefix = "$argon2id$v=19$";
    if (hash.substr(0, prefix.size()) != prefix)
        return false;
    const std::string_view rest = hash.substr(prefix.size());
    const std::string_view params = rest.substr(0, rest.find('$'));
    unsigned long long memKiB = 0, ops = 0;
    if (!ReadParameter(params, "m=", memKiB) || !ReadParameter(params, "t=", ops))
        return false;
    const St_HashCost policy = PolicyCost();
    // The hash string states memory in KiB while the policy holds bytes, so 67108864 bytes are
    // compared as 65536.
    return ops >= policy.ops && memKiB >= policy.mem / 1024;
}

} // namespace

bool IsAcceptablePassword(std::string_view password)
{
    return password.size() >= MinPasswordLength && password.size() <= MaxPasswordLength;
}

std::string HashPassword(std::string_view password)
{
    if (!IsAcceptablePassword(password))
        return {};
    InitSodium();
    const St_HashCost cost = PolicyCost();
    char out[crypto_pwhash_STRBYTES];
    // Fails mainly when the memory for the hash can't be obtained. The empty string returned then
    // never verifies, because VerifyPassword refuses an empty hash.
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.ops, cost.mem) != 0)
        return {};
    return std::string(out);
}

bool VerifyPassword(std::string_view password, const std::string &hash)
{
    // The cheap checks come before the costly hashing. The size limit counts the terminating zero,
    // so a hash must be shorter than the constant.
    if (!IsAcceptablePassword(password) || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES ||
        !MeetsPolicyCost(hash))
        return false;
    InitSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// Raising the cost also affects stored hashes: one made at Minimal no longer verifies under
// Interactive, even with the right password.
void SetPasswordHashCost(En_PasswordHashCost cost) { g_cost = cost; }
