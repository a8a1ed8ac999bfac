#pragma once

#include "app/company.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::app {
class AppSession;
class PinLock;
class Push;
} // namespace mirovel::app

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::client {
class Client;
}

namespace mirovel::data {
class KeyValueStore;
class Offline;
class Repo;
} // namespace mirovel::data

namespace mirovel::features::shell {

class Navigator;

/** What lives for the whole run, built once by the composition root and handed to pages through
 *  their constructors (each page takes only the members it needs). Nothing here is owned. */
struct RunServices
{
    client::Client &client;
    app::AppSession &session;
    data::Offline &offline;
    app::Push &push;
    app::PinLock &pinLock;
    /** The app's own key-value store: the user's preferences live here. */
    data::KeyValueStore &preferences;
    Navigator &navigator;
    /** The local time now; tests hand in a fixed one. */
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    /** Reloads what belongs to the selected company (its catalogue, then the session's view of
     *  it) after a page changed the company's own data; the root provides it. */
    std::function<QCoro::Task<>()> companyChanged;
};

/** What belongs to the selected company: its Repo and its catalogue. Dropped and built afresh
 *  whenever the selection changes, so no page can hold on to another company's data. Pages of the
 *  company are destroyed before their bundle. */
class CompanyServices : public QObject
{
    Q_OBJECT
public:
    /** The bundle of `company` over its own Repo. Throws std::invalid_argument when `repo` is
     *  missing or belongs to another company. */
    CompanyServices(app::Company company, std::unique_ptr<data::Repo> repo);
    /** The bundle of `company` with a new Repo on the run's client and offline store. */
    static std::unique_ptr<CompanyServices> forCompany(const app::Company &company, client::Client &client,
                                                       data::Offline &offline);
    ~CompanyServices();

    CompanyServices(const CompanyServices &) = delete;
    CompanyServices &operator=(const CompanyServices &) = delete;

    const app::Company &company() const { return m_company; }
    /** Takes the company's state as read now (its name, its status); the id stays, and with it
     *  the repo and the catalogue. Tells companyChanged when anything differs. Throws
     *  std::invalid_argument for another company. */
    void setCompany(const app::Company &company);
    data::Repo &repo() const { return *m_repo; }

    /** The company's catalogue as last installed; the demonstration catalogue until then. */
    std::shared_ptr<const mirovel::catalog::Catalog> catalog() const;
    /** Installs a catalogue (null: the demonstration catalogue) and tells catalogChanged. */
    void setCatalog(std::shared_ptr<const mirovel::catalog::Catalog> catalog);

    /** Stores an article with its cost in one call and one transaction: a new article without
     *  `id`. Gives the article's id. Throws what the service refuses (a taken code among them). */
    QCoro::Task<QString> saveArticle(std::optional<QString> id,
                                     const mirovel::catalog::CatalogArticle &article, double cost) const;

    /** Drops a bundle no page uses any more once its repo has no call in flight: an answer that
     *  comes after the company changed still resumes inside the old repo. */
    static void retire(std::shared_ptr<CompanyServices> services);
    /** Bundles dropped but still waiting for their repo's calls to end: whoever tears the run's
     *  client and offline store down waits for none to be left, since a call resumes inside them. */
    static int retiring();

signals:
    /** Another catalogue was installed. */
    void catalogChanged();
    /** The company was read again and differs (renamed, for instance). */
    void companyChanged();

private:
    app::Company m_company;
    std::unique_ptr<data::Repo> m_repo;
    std::shared_ptr<const mirovel::catalog::Catalog> m_catalog;
};

} // namespace mirovel::features::shell
