#pragma once

#include "app/company.h"
#include "engine/json.h"
#include "shared/form.h"
#include "shared/run_action.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::data {
class Repo;
struct CompanyInfo;
} // namespace mirovel::data

namespace mirovel::shared {
class LoaderView;
class TablePageView;
class MButton;
class MLabel;
class MTable;
class MTabs;
class PageHeader;
class ScrollColumn;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class CompanyServices;
}

namespace mirovel::features::catalog {

/** The catalogue module (7): the company's articles, glass types, colours, profile systems with
 *  their photos, norm rules, and the company's own details with its brand images. A glass trader is
 *  offered "Glass" and "Company" only. Owners and
 *  administrators edit; everyone else sees the same page without a single editing control, and so
 *  does everyone while the demonstration catalogue stands in (its rows are not the company's, and
 *  the service refuses to change them anyway). Every write runs as an action with writeOptions():
 *  the app's catalogue is made current again and "Saved" shows, or the failure text.
 *
 *  Object names: catalogPage, catalogHeader, catalogTabs, templateButton, importButton, newButton,
 *  articleChips with chip_all, chip_<system id>, chip_none; articleTable; glassLoader, glassTable,
 *  glassStar_<id>; colorLoader, colorTable, swatch_<id>; importProgress, importProgressText,
 *  importCancel; systemsHint, systemTable, systemPhotos (SystemPhotos); normsHint, normTable;
 *  companyLoader, companyHint, companyCard with companyRow_<n> (n 0…9, each with its value
 *  companyValue_<n>), companyEdit, brandAssets (BrandAssets). */
class CatalogPage : public QWidget
{
    Q_OBJECT
public:
    /** The page of the company of `services`, showing its catalogue and following it when another
     *  one is installed. `onChanged` reloads the company's catalogue into `services` after a write
     *  and refreshes the session. */
    CatalogPage(int tab, shell::CompanyServices &services, std::function<QCoro::Task<>()> onChanged,
                QWidget *parent = nullptr);
    ~CatalogPage() override;

    /** The tab shown (0 articles, 1 glass, 2 colours, 3 systems, 4 norms, 5 company). */
    int tab() const { return m_tab; }
    /** The tabs the company's trade is offered, in strip order. */
    QList<int> offeredTabs() const;
    /** Shows a tab; one that is not offered shows the first offered tab. */
    void setTab(int tab);

    /** Owner or admin, on the company's own catalogue. */
    bool manages() const;
    /** Costs and margins are shown (owner, admin, accountant). */
    bool showsCosts() const;
    const std::shared_ptr<const mirovel::catalog::Catalog> &catalog() const { return m_catalog; }
    /** The articles tab's system filter: none for all, "" for articles without a system, else a
     *  system id. */
    const std::optional<QString> &systemFilter() const { return m_systemFilter; }
    void setSystemFilter(std::optional<QString> filter);
    /** Raised by one after every successful save (its catalogue reload included). */
    int reloadCount() const { return m_reloads; }

    /** How the page's writes run: after the write the catalogue reloads, then the page shows the
     *  new catalogue and "Saved". A failure shows the failure text (with "(code exists)" for a
     *  refused duplicate) and reloads nothing. */
    shared::ActionOptions writeOptions();

    /** Shows a row's form. A delete marks the row `id` of `table` inactive; then, as after a cancel
     *  or when the page is gone, there is nothing to write. */
    QCoro::Task<std::optional<shared::FormValues>> valuesToWrite(QList<shared::F> fields, QString title,
                                                                 shared::FormOptions options, QString table,
                                                                 QString id);

    /** The editors; none opens without the right to edit. */
    QCoro::Task<> editArticle(std::optional<QString> articleId);
    QCoro::Task<> editGlass(std::optional<Json> row);
    QCoro::Task<> editColor(std::optional<Json> row);
    QCoro::Task<> toggleFavourite(Json row);
    /** The system editor: a new system without an id. */
    QCoro::Task<> editSystem(std::optional<QString> systemId);
    /** The norm editor: a new rule without an id. */
    QCoro::Task<> editNorm(std::optional<QString> normId);
    /** The company editor over the company as last read. */
    QCoro::Task<> editCompany(Json row);
    /** Saves the import template. */
    QCoro::Task<> downloadTemplate();
    /** Picks, reads, confirms and writes an article import; true when rows were written. */
    QCoro::Task<bool> importArticles();

    /** The table of the tab shown, when it has one and (glass, colours) it has loaded. */
    shared::MTable *table() const;
    /** The loader of the glass, colour or company tab while one is shown. */
    shared::LoaderView *loader() const;

signals:
    /** The tab shown changed (after a tap on the strip or setTab). */
    void tabChanged(int tab);

private:
    void setTexts();
    void rebuildHeader();
    void rebuildBody();
    QWidget *articlesTab();
    QWidget *glassTab();
    QWidget *colorsTab();
    QWidget *systemsTab();
    QWidget *normsTab();
    QWidget *companyTab();
    QWidget *companyContent(const Json &row);
    void showProgress(const QString &text, bool cancellable);
    void hideProgress();

    shell::CompanyServices &m_services;
    data::Repo &m_repo;
    app::Company m_company;
    std::shared_ptr<const mirovel::catalog::Catalog> m_catalog;
    std::function<QCoro::Task<>()> m_onChanged;
    int m_tab = 0;
    std::optional<QString> m_systemFilter;
    int m_reloads = 0;

    shared::PageHeader *m_header;
    QWidget *m_actions;
    QHBoxLayout *m_actionsRow;
    shared::MTabs *m_tabs;
    QWidget *m_progress;
    shared::MLabel *m_progressText;
    shared::MButton *m_progressCancel;
    std::function<void()> m_cancelImport;
    shared::ScrollColumn *m_scroll;
    QPointer<QWidget> m_body;
    QPointer<shared::TablePageView> m_list; // the shown tab's list; none on the company tab
    QPointer<shared::LoaderView> m_loader;  // the company tab's
};

} // namespace mirovel::features::catalog
