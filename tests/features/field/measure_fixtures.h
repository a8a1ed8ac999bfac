#pragma once

// What the measurement suites share: a small catalogue to price measurements with, lines as they
// are stored, and a company with measurements in its store.

#include "../../catalog/catalog_builders.h"
#include "../support/company_fixture.h"
#include "catalog/catalog.h"
#include "features/field/measure_line.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace mirovel::features::field {

/** A small catalogue: one system, a clear and a low-e glass, two colours, and a shutter article. */
inline std::shared_ptr<const catalog::Catalog> smallCatalog(std::string shutterUnit = "m2",
                                                            bool withShutter = true)
{
    std::vector<catalog::CatalogArticle> articles;
    if (withShutter) {
        catalog::CatalogArticle shutter = catalog::test::article("rol", "ROL", "shutter", shutterUnit, 48);
        shutter.name = "Roller shutter";
        shutter.cost = 30;
        articles.push_back(shutter);
    }
    engine::GlassRef clear;
    clear.id = "g-clear";
    clear.name = "Clear 4/16/4";
    clear.priceM2 = 20;
    engine::GlassRef lowE = clear;
    lowE.id = "g-low";
    lowE.name = "Triple LOW-E";
    lowE.priceM2 = 35;
    return catalog::test::catalogOf(
        std::move(articles), {catalog::test::system("s1")}, {},
        {engine::ColorRef{"c-white", "White", 0}, engine::ColorRef{"c-gold", "Gold", 10}}, {clear, lowE});
}

inline Json lines(std::initializer_list<MeasureLine> measured)
{
    Json list = Json::array();
    for (const MeasureLine &line : measured)
        list.push_back(line.toJson());
    return list;
}

class MeasureFixture : public mirovel::test::CompanyFixture
{
protected:
    /** A measurement of the company as stored: a customer at an address, sent from the field unless
     *  `sent` is false; `values` adds or replaces columns. */
    Json storedMeasurement(Json values = Json::object(), bool sent = true)
    {
        Json row{{"kind", "measurement"},
                 {"contact_name", "Arben Krasniqi"},
                 {"contact_phone", "+383 44 123 456"},
                 {"address", "Rruga B 12, Prishtinë"},
                 {"measurements", Json::array()},
                 {"created_by", m_userId.toStdString()}};
        if (sent)
            row["sent_at"] = "2026-03-06T10:00:00.000Z";
        for (const auto &[key, value] : values.items())
            row[key] = value;
        row["company_id"] = m_company.id.toStdString();
        return onStore([row](backend::Store &store) {
            return backend::insertRow(store, QStringLiteral("visits"), row);
        });
    }

    int count(const char *sql)
    {
        const Json n = onStore([sql](backend::Store &store) {
            backend::StoreQuery query = store.exec(QString::fromLatin1(sql));
            return query.next() ? Json(query.value(0).toInt()) : Json(-1);
        });
        return n.get<int>();
    }

    /** The stored row of a visit. */
    Json visitRow(const QString &id)
    {
        return onStore([id](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("visits"), QStringLiteral("id"),
                                        id.toStdString());
        });
    }
};

} // namespace mirovel::features::field
