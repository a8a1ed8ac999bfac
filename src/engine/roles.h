#pragma once

#include <string_view>

namespace mirovel::engine {

/** A set of company member roles as bits: the service's table rules, its procedures and the
 *  app's screens all decide rights with these sets, so a right is written once. */
using RoleSet = unsigned;

namespace roles {
inline constexpr RoleSet Owner = 1u << 0;
inline constexpr RoleSet Admin = 1u << 1;
inline constexpr RoleSet Sales = 1u << 2;
inline constexpr RoleSet Production = 1u << 3;
inline constexpr RoleSet Field = 1u << 4;
inline constexpr RoleSet Accountant = 1u << 5;
inline constexpr RoleSet Partner = 1u << 6;

inline constexpr RoleSet None = 0;
inline constexpr RoleSet ALL = Owner | Admin | Sales | Production | Field | Accountant | Partner;
/** Everyone who works in the office, that is everyone but field staff. */
inline constexpr RoleSet OFF = ALL & ~Field;
/** Those who manage the company: its members, catalogue and settings. */
inline constexpr RoleSet MGR = Owner | Admin;
/** Those who see purchase costs and margins. */
inline constexpr RoleSet COST = Owner | Admin | Accountant;
inline constexpr RoleSet SELL = Owner | Admin | Sales | Accountant | Partner;
inline constexpr RoleSet MAKE = Owner | Admin | Sales | Production;
inline constexpr RoleSet MEAS = Owner | Admin | Sales | Field;
inline constexpr RoleSet BILL = Owner | Admin | Accountant | Sales;

/** The bit of a stored role name ("owner", "admin", …); None for a name that is no role, so an
 *  unknown role holds no right at all. */
constexpr RoleSet fromName(std::string_view role)
{
    if (role == "owner")
        return Owner;
    if (role == "admin")
        return Admin;
    if (role == "sales")
        return Sales;
    if (role == "production")
        return Production;
    if (role == "field")
        return Field;
    if (role == "accountant")
        return Accountant;
    if (role == "partner")
        return Partner;
    return None;
}

/** The stored name of a set of exactly one role ("owner", "admin", …); empty for any other set. */
constexpr std::string_view name(RoleSet role)
{
    switch (role) {
    case Owner:
        return "owner";
    case Admin:
        return "admin";
    case Sales:
        return "sales";
    case Production:
        return "production";
    case Field:
        return "field";
    case Accountant:
        return "accountant";
    case Partner:
        return "partner";
    default:
        return {};
    }
}
} // namespace roles

} // namespace mirovel::engine
