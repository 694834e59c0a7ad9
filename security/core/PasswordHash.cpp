#include "security/core/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace {

En_PasswordHashCost g_cost = En_PasswordHashCost::Interactive;

void InitSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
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
    const bool minimal = g_cost == En_PasswordHashCost::Minimal;
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0)
        return {};
    return std::string(out);
}

bool VerifyPassword(std::string_view password, const std::string &hash)
{
    if (password.size() > MaxPasswordLength || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    InitSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void SetPasswordHashCost(En_PasswordHashCost cost) { g_cost = cost; }
