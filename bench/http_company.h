#pragma once

// A company written through mirovel-server over loopback HTTP, as a team's machines would write it:
// its members sign up, the owner makes the company and its customers, eight connections write its
// quotes at once (a company of thousands takes a while), and the owner invites the other members.

#include "engine/json.h"
#include "http_connection.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mirovel::bench {

/** What to write: the members sign up as <name>0@mirovel.test, <name>1@…, the first being the owner. */
struct CompanyPlan
{
    std::string name;
    int members = 1;
    int quotes = 0;
    int customers = 1; // the quotes are spread over them in turn
    /** Member m signs up from firstAddress + m (host order): the service limits sign-ups per address. */
    quint32 firstAddress = 0;
};

/** A company written by seedCompany. */
struct HttpCompany
{
    QString id;
    std::vector<QString> tokens; // one per member; the first is the owner's

    /** The target of the app's quote list: a page of `limit` quotes with their customers, newest first. */
    QByteArray pageTarget(int limit = 50) const
    {
        return "/rest/v1/quotes?select=*,customers(*)&company_id=eq." + id.toUtf8() +
               "&order=created_at.desc.nullslast&limit=" + QByteArray::number(limit);
    }
};

/** Writes the planned company through the server on `port`; throws when the server refuses any of it. */
inline HttpCompany seedCompany(quint16 port, const CompanyPlan &plan)
{
    const auto email = [&](int m) { return plan.name + std::to_string(m) + "@mirovel.test"; };
    HttpCompany result;
    for (int m = 0; m < plan.members; ++m) {
        Connection connection(port, plan.firstAddress + quint32(m));
        const Json session =
            call(connection, "POST", "/auth/v1/signup",
                 Json{{"email", email(m)}, {"password", "password-123"}, {"data", {{"full_name", "Bench"}}}});
        result.tokens.push_back(QString::fromStdString(session["access_token"].get<std::string>()));
    }
    Connection connection(port, plan.firstAddress);
    const QString &owner = result.tokens.front();
    const Json company =
        call(connection, "POST", "/rest/v1/rpc/create_company",
             Json{{"p_name", "Dritare " + plan.name}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner);
    result.id = QString::fromStdString(company.get<std::string>());
    std::vector<Json> customers;
    for (int c = 0; c < std::max(1, plan.customers); ++c) {
        const Json added = call(connection, "POST", "/rest/v1/customers",
                                Json{{"company_id", company},
                                     {"name", "Klient " + std::to_string(c)},
                                     {"phone", "+355 69 " + std::to_string(100000 + c)},
                                     {"city", "Tiranë"}},
                                owner);
        customers.push_back(added.is_array() ? added[0]["id"] : added["id"]);
    }
    std::vector<std::thread> writers;
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&] {
            try {
                Connection writer(port, plan.firstAddress);
                for (int i = next++; i < plan.quotes; i = next++)
                    call(writer, "POST", "/rest/v1/rpc/create_quote_with_id",
                         Json{{"p_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                              {"p_company", company},
                              {"p_customer", customers[size_t(i) % customers.size()]},
                              {"p_title", "Dritare " + std::to_string(i)}},
                         owner);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                failed = true;
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    if (failed)
        throw std::runtime_error("quotes could not be written");
    for (int m = 1; m < plan.members; ++m)
        call(connection, "POST", "/rest/v1/rpc/invite_member",
             Json{{"p_company", company}, {"p_email", email(m)}, {"p_role", "sales"}}, owner);
    return result;
}

} // namespace mirovel::bench
