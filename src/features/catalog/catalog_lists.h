#pragma once

#include "features/catalog/catalog_page.h"
#include "shared/table_page.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace mirovel::features::catalog {

/** Puts `columns` on a tab's `list`, its rows known by `rowId`; a tap on a row opens `edit` on it
 *  for one who manages the catalogue, and the page keeps the list as its shown one. */
template <typename Row>
void showCatalogRows(CatalogPage *page, shared::TablePage<Row> *list, QList<shared::TableColumn<Row>> columns,
                     std::function<QString(const Row &row)> rowId, std::function<void(const Row &row)> edit)
{
    list->setColumns(std::move(columns));
    list->setRowId(std::move(rowId));
    list->setActivatable(page->manages());
    QObject::connect(list, &shared::TablePageView::activated, page, [page, list, edit](const QString &id) {
        if (const Row *row = list->row(id); row && page->manages())
            edit(*row);
    });
}

} // namespace mirovel::features::catalog
