#pragma once

#include <QString>

namespace mirovel::backend {

/** A set of member roles as bits, so a table's rule is one mask per operation. */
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
inline constexpr RoleSet OFF = ALL & ~Field;
inline constexpr RoleSet MGR = Owner | Admin;
inline constexpr RoleSet COST = Owner | Admin | Accountant;
inline constexpr RoleSet SELL = Owner | Admin | Sales | Accountant | Partner;
inline constexpr RoleSet MAKE = Owner | Admin | Sales | Production;
inline constexpr RoleSet MEAS = Owner | Admin | Sales | Field;
inline constexpr RoleSet BILL = Owner | Admin | Accountant | Sales;

/** The bit of a stored role name; 0 for a name that is no role. */
RoleSet fromName(const QString &role);
} // namespace roles

} // namespace mirovel::backend
