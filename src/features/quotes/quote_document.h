#pragma once

#include "app/company.h"
#include "data/company_info.h"
#include "data/quote_item.h"
#include "data/quote_row.h"
#include "data/quote_service.h"
#include "data/repo.h"
#include "engine/json.h"
#include "features/quotes/quote_rules.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace mirovel::catalog {
class Catalog;
struct ConfiguredItem;
} // namespace mirovel::catalog

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::quotes {

class QuoteCost;
struct LanguageEntry;
struct QuoteDocumentInput;

/** One quote as it is being edited, without its widgets: the quote and its positions as last read,
 *  the cost rows and open sketch readings read with them, the company's VAT rate and standard
 *  texts, the facts the rules of the controls look at, the changes in their order and the actions
 *  of the quote as a whole. Every change is a write followed by a fresh load, so what it holds is
 *  what is stored.
 *
 *  Changes run one at a time in the order they were asked for (one asked while another runs waits
 *  behind it, none is dropped), since writes to one quote must never overlap. A load that ends
 *  after a newer one started is dropped.
 *
 *  Whoever shows the quote follows `changed`, which says what part to draw again; the words of the
 *  changes (done, failed) go to the notice given with setNotice(). */
class QuoteDocument : public QObject
{
    Q_OBJECT
public:
    /** What a `changed` is about. */
    enum class Part {
        /** A load was applied: the quote and its positions are new. */
        quote,
        /** A load failed: error() holds the shared failure text. */
        failure,
        /** A load ended, applied or failed (after the quote's own follow-ups started). */
        loadEnded,
        /** The cost rows of the positions were read, or could not be. */
        costs,
        /** The open sketch readings were read. */
        sketchReads,
        /** A change or an action of the whole quote started or ended. */
        busy,
        /** Another catalogue was installed. */
        catalog,
        /** A queued change ended, written and loaded again or refused. */
        changeEnded,
        /** The acceptance a change took back earlier was read (or found none). */
        earlierAcceptance,
        /** The user kept the customer's online acceptance: the change asked for was not made, and what
         *  the controls show goes back to what is stored. */
        changeKept,
    };
    Q_ENUM(Part)

    /** Shows a word to the user: the text and whether it reports a failure. */
    using Notice = std::function<void(const QString &text, bool error)>;

    /** `catalog` none: the demo catalogue. Reads nothing until load() and loadCompany(). */
    QuoteDocument(data::Repo &repo, const app::Company &company,
                  std::shared_ptr<const catalog::Catalog> catalog, shell::Navigator &navigator,
                  QString quoteId, QObject *parent = nullptr);
    ~QuoteDocument() override;

    /** Where the words of the changes go; without one they are not shown. */
    void setNotice(Notice notice) { m_notice = std::move(notice); }
    /** Where the questions before a change are asked (the page); without one a change that must ask
     *  first is not made. */
    void setQuestions(QWidget *page);

    const QString &quoteId() const { return m_quoteId; }
    const app::Company &company() const { return m_company; }
    const std::optional<data::QuoteRow> &quote() const { return m_quote; }
    const std::vector<data::QuoteItem> &items() const { return m_items; }
    const catalog::Catalog &catalog() const { return *m_catalog; }
    const std::shared_ptr<const catalog::Catalog> &catalogPtr() const { return m_catalog; }
    /** Counts the catalogues installed after the first. */
    quint64 catalogGeneration() const { return m_catalogGeneration; }
    /** No load has been applied yet. */
    bool isLoading() const { return m_loading; }
    /** The shared failure text of the last load when it failed. */
    const std::optional<QString> &error() const { return m_error; }
    /** A change or an action of the whole quote (a document, the mail, the hand-over) runs. */
    bool isBusy() const { return m_busy || m_acting; }
    /** The quote has become a production order: nothing of it changes any more. */
    bool readOnly() const;
    /** The company's VAT rate above 0, else 18. */
    double defaultVat() const { return m_defaultVat; }
    /** What the rules of the header actions and the totals look at now. */
    QuoteFacts facts() const;
    /** The state of one control by the rules, for the facts of now. */
    ControlState control(QuoteControl control) const { return controlState(control, facts()); }
    /** Changes waiting behind the running one. */
    int queuedChanges() const { return int(m_changes.size()); }
    /** The customer's online acceptance a change took back last, as last read. */
    const std::optional<data::EarlierAcceptance> &earlierAcceptance() const { return m_earlier; }
    /** The open sketch readings as last read (an array). */
    const Json &sketchReads() const { return m_sketchReads; }
    /** The cost rows have been read once: until then every cost would show as 0. */
    bool costsRead() const { return m_costsRead; }
    /** The cost sheet's figures of the positions and cost rows as last loaded. */
    QuoteCost quoteCost() const;
    /** What the quote's documents print, as it is now. */
    QuoteDocumentInput documentInput() const;

    /** Reads the quote and its positions again; an answer that comes after a newer load started is
     *  dropped. */
    QCoro::Task<> load();
    /** Reads the company's VAT rate and standard texts; a blank draft gets the texts once. */
    QCoro::Task<> loadCompany();
    /** Installs another catalogue (the company's was reloaded). */
    void setCatalog(std::shared_ptr<const catalog::Catalog> catalog);

    // The change queue.

    /** Queues a change: `write`, then a reload, then `done` as a notice when not empty; a failure
     *  gives the shared failure text as a notice and the queue goes on. */
    void run(std::function<QCoro::Task<>()> write, QString done = QString());
    /** Queues a change like run() and waits for its end: true when written and loaded again. */
    QCoro::Task<bool> runWaiting(std::function<QCoro::Task<>()> write);
    /** Writes `values` to the quote through run(); asks first when they change what the customer
     *  accepted online (agreeToChange()). */
    void updateQuote(Json values, QString done = QString());
    /** Before a change of what the customer accepted on the customer page: asks the user, naming who
     *  accepted, when and at what total. The acceptance the change may take back (acceptanceStamp),
     *  an empty text when the quote holds none, nothing when the user keeps it. A change queued already
     *  with the user's yes lets the ones behind it go without asking again. A `customerChange` of a
     *  quote that went out with its customer link asks in any case, saying that the link stops
     *  working (askCustomerChange()). Asked on the quote as the service holds it: when that no longer
     *  holds the acceptance this screen showed (or holds one it did not show), nothing is asked, the
     *  user is told, and the quote shows as it stands. */
    QCoro::Task<std::optional<QString>> agreeToChange(bool customerChange = false);

    // Changes of the quote. Those that the rules forbid on a converted quote do nothing on one.

    void setLanguage(const LanguageEntry &entry);
    /** The rate the VAT dialog answered, against the stored one. */
    void setVatRate(double chosen);
    /** VAT on (the company's rate) or off. */
    void switchVat(bool on);
    void setDiscount(double percent);
    void setIntroText(const QString &text);
    void setNotes(const QString &text);
    /** Another customer, or none. */
    void setCustomer(const std::optional<QString> &customerId);
    void setTemplate(const QString &name);
    /** The quote's texts become the company's standard texts of its language. */
    void saveStandardTexts();
    /** Writes the status "sent" or "accepted". */
    void setStatus(const QString &status);
    /** "Change the total": the service spreads `total` over the quote. */
    void setTotal(double total);

    // Changes of the positions.

    /** Stores a configured position, as a new one or in place of `existingId`; true when stored.
     *  `takesBack`: agreeToChange()'s answer, asked before the user configured it. */
    QCoro::Task<bool> savePosition(const catalog::ConfiguredItem &configured,
                                   std::optional<QString> existingId, QString takesBack = QString());
    /** Stores a glass line (its quote is this one; its cost only for the roles that see costs);
     *  `takesBack` as for savePosition(). */
    QCoro::Task<bool> saveGlass(data::Repo::GlassInput input, QString takesBack = QString());
    void setItemName(const QString &itemId, const QString &name);
    void setItemPrice(const QString &itemId, double price);
    void duplicate(const data::QuoteItem &item);
    void remove(const QString &itemId);
    /** Stores the quote's service lines as given. */
    void saveServices(std::vector<data::QuoteService> lines);
    /** Marks a sketch reading done (its positions are stored) and reads the quote again. */
    QCoro::Task<> useSketchRead(QString readId);
    /** Drops an open sketch reading without using it and reads the quote again; a failure changes
     *  nothing. */
    QCoro::Task<> discardSketchRead(QString readId);

    // Actions of the quote as a whole, for `page` (their dialogs and words appear there). Each checks
    // the rule of its control first.

    /** Previews the quote PDF, or offers it to be saved as "oferta-<number>.pdf". */
    QCoro::Task<> pdf(QWidget *page, bool preview);
    /** Previews the sketch sheets of the positions. */
    QCoro::Task<> sketches(QWidget *page);
    /** Asks for an address and a message and has the service mail the quote PDF. */
    QCoro::Task<> email(QWidget *page);
    /** Has the service make the production order and opens it; a quote the customer declined or let
     *  expire asks first. */
    QCoro::Task<> toProduction(QWidget *page);
    /** Puts the customer's link to the offer on the clipboard. */
    QCoro::Task<> copyCustomerLink(QWidget *page);

signals:
    void changed(QuoteDocument::Part part);

private:
    struct Change
    {
        std::function<QCoro::Task<>()> write;
        QString done;
        quint64 ticket = 0;
    };

    /** The end of a change someone waits for, and the coroutine that waits. */
    struct ChangeEnd
    {
        std::optional<bool> ok;
        std::coroutine_handle<> waiting;
    };

    /** Awaits a ChangeEnd: whether the change was written and loaded again. */
    struct ChangeEndAwaiter
    {
        std::shared_ptr<ChangeEnd> end;
        bool await_ready() const noexcept { return end->ok.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { end->waiting = waiting; }
        bool await_resume() const noexcept { return end->ok.value_or(false); }
    };

    QCoro::Task<> drain();
    /** The quote as the service holds it now (the local copy while offline); none, with the failure
     *  told, when it cannot be read. */
    QCoro::Task<std::optional<data::QuoteRow>> currentQuote();
    /** Asks (agreeToChange()) and queues `write` naming the acceptance it takes back. */
    QCoro::Task<> runAltering(std::function<QCoro::Task<>()> write, QString done = QString(),
                              bool customerChange = false);
    /** `write` naming the acceptance `stamp` as the one it takes back (none when empty). */
    std::function<QCoro::Task<>()> takingBack(std::function<QCoro::Task<>()> write, const QString &stamp);
    QCoro::Task<> loadEarlier(quint64 generation);
    /** Ends a change: records it for whoever waits for it and says so. */
    void endChange(quint64 ticket, bool ok);
    QCoro::Task<> loadSketchReads(quint64 generation);
    QCoro::Task<> loadCosts(quint64 generation, QStringList ids);
    void fillTexts();
    void notice(const QString &text, bool error = false) const;
    void setBusy(bool busy);
    /** The busy state of an action that is no change of the queue (a document, the mail). */
    void setActing(bool acting);
    /** Builds a document with the busy state on and previews it, or offers it for saving, under
     *  `fileName`; a failure is logged with "PDF_ERROR: " and `what`, and shown. */
    QCoro::Task<> document(QWidget *page, std::function<QCoro::Task<QByteArray>()> build, QString fileName,
                           bool preview, QString what);

    data::Repo &m_repo;
    app::Company m_company;
    shell::Navigator &m_navigator;
    QString m_quoteId;
    Notice m_notice;

    std::optional<data::QuoteRow> m_quote;
    std::vector<data::QuoteItem> m_items;
    std::shared_ptr<const catalog::Catalog> m_catalog;
    quint64 m_catalogGeneration = 0;
    std::map<QString, Json> m_costs;
    /** The cost rows could not be read: the shared failure text. */
    std::optional<QString> m_costsFailure;
    bool m_costsRead = false;
    bool m_direct = false; // the repo wrote straight to the service at the last look
    Json m_sketchReads = Json::array();
    std::optional<data::EarlierAcceptance> m_earlier;
    QPointer<QWidget> m_questions;
    /** The acceptance a queued change takes back with the user's yes; empty when none waits. */
    QString m_agreed;
    bool m_loading = true;
    std::optional<QString> m_error;
    quint64 m_loadGeneration = 0;
    double m_defaultVat = 18;
    std::optional<data::CompanyInfo> m_companyInfo;
    bool m_textsFilled = false;

    std::deque<Change> m_changes;
    bool m_running = false;
    bool m_busy = false;
    bool m_acting = false;
    quint64 m_nextTicket = 0;
    /** The ends of the changes someone waits for, by ticket. */
    std::map<quint64, std::shared_ptr<ChangeEnd>> m_waited;
};

} // namespace mirovel::features::quotes
