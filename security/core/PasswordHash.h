#pragma once
// Salted slow password hashes (Argon2id). Only the hash string, which holds
// its salt and cost parameters, is ever stored.

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t MinPasswordLength = 8;
constexpr std::size_t MaxPasswordLength = 128;

// Whether a typed password has an acceptable length (in bytes).
bool IsAcceptablePassword(std::string_view password);

// The hash string of the whole password; empty when the password is not
// acceptable or hashing failed.
std::string HashPassword(std::string_view password);

// Constant-time check of a typed password against a stored hash string. A
// password of a length the rules refuse, or a hash that is not Argon2id or
// costs less than new hashes do, never matches.
bool VerifyPassword(std::string_view password, const std::string &hash);

// Cost of new hashes. Interactive is the program's; Minimal keeps test
// programs fast and is never used by the program.
enum class En_PasswordHashCost { Interactive, Minimal };
void SetPasswordHashCost(En_PasswordHashCost cost);
