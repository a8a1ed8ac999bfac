#include "features/quotes/quote_document.h"

#include "catalog/catalog.h"
#include "catalog/configured_item.h"
#include "data/service_error.h"
#include "engine/document_names.h"
#include "engine/quote_status.h"
#include "features/quotes/positions.h"
#include "features/quotes/quote_actions.h"
#include "features/quotes/quote_answers.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/quote_language.h"
#include "features/quotes/quotes_texts.h"
#include "features/shell/navigator.h"
#include "l10n/lang.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/form.h"
#include "shared/run_action.h"
#include "shared/save_file_io.h"
#include "shared/standing.h"
#include "shared/toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QtDebug>
#include <algorithm>

namespace mirovel::features::quotes {

namespace {

const l10n::S &documentStrings()
{
    return l10n::StringsScope::instance().s();
}

QString errorLine(const char *prefix, const std::exception &error)
{
    return QLatin1String(prefix) + QString::fromUtf8(error.what());
}

/** Values of the quote that change what its customer accepts. */
bool changesAccepted(const Json &values)
{
    return engine::namesAcceptedColumn(values);
}

} // namespace

QuoteDocument::QuoteDocument(data::Repo &repo, const app::Company &company,
                             std::shared_ptr<const catalog::Catalog> catalog, shell::Navigator &navigator,
                             QString quoteId, QObject *parent)
    : QObject(parent), m_repo(repo), m_company(company), m_navigator(navigator),
      m_quoteId(std::move(quoteId)), m_catalog(catalog ? std::move(catalog) : catalog::Catalog::demo()),
      m_direct(repo.direct())
{
    // Back online with every change sent: what was read or made offline (a draft's "OFFLINE"
    // number, costs that needed the internet) is read again from the service.
    connect(&repo.offline(), &data::Offline::changed, this, [this] {
        const bool direct = m_repo.direct();
        const bool back = direct && !m_direct;
        m_direct = direct;
        if (back && !isBusy())
            load();
    });
}

QuoteDocument::~QuoteDocument() = default;

void QuoteDocument::setQuestions(QWidget *page)
{
    m_questions = page;
}

bool QuoteDocument::readOnly() const
{
    return m_quote && m_quote->status == u"converted";
}

QuoteFacts QuoteDocument::facts() const
{
    QuoteFacts facts;
    if (m_quote) {
        facts.status = engine::quoteStatusFromName(m_quote->status.toStdString());
        facts.subtotal = m_quote->subtotal;
    }
    facts.noPositions = m_items.empty();
    facts.allGlass =
        !m_items.empty() && std::all_of(m_items.begin(), m_items.end(),
                                        [](const data::QuoteItem &item) { return item.design.glassOnly(); });
    facts.glassTrade = m_company.glass();
    facts.seesCosts = m_company.canSeeCosts();
    facts.busy = isBusy();
    return facts;
}

QuoteCost QuoteDocument::quoteCost() const
{
    const double net = m_quote ? m_quote->subtotal - m_quote->discount : 0;
    if (m_costsFailure)
        return QuoteCost::failed(m_items, net, *m_costsFailure);
    return QuoteCost(m_items, m_costs, net);
}

QuoteDocumentInput QuoteDocument::documentInput() const
{
    return {*m_quote, m_items, m_catalog};
}

void QuoteDocument::notice(const QString &text, bool error) const
{
    if (m_notice)
        m_notice(text, error);
}

// Reads.

QCoro::Task<> QuoteDocument::load()
{
    const QPointer<QuoteDocument> self(this);
    const quint64 generation = ++m_loadGeneration;
    data::Repo *repo = &m_repo;
    const QString id = m_quoteId;
    try {
        // Both reads at once: tasks run from their start.
        QCoro::Task<data::QuoteRow> quoteRead = repo->quote(id);
        QCoro::Task<std::vector<data::QuoteItem>> itemsRead = repo->items(id);
        data::QuoteRow quote = co_await std::move(quoteRead);
        std::vector<data::QuoteItem> items = co_await std::move(itemsRead);
        // Gone, or a newer load started meanwhile: its answer, not this older one, is shown.
        if (!self || generation != self->m_loadGeneration)
            co_return;
        m_quote = std::move(quote);
        m_items = std::move(items);
        m_loading = false;
        m_error.reset();
        loadSketchReads(generation);
        loadEarlier(generation);
        if (m_company.canSeeCosts()) {
            QStringList ids;
            for (const data::QuoteItem &item : m_items)
                ids << item.id;
            loadCosts(generation, ids);
        }
        emit changed(Part::quote);
        if (!self)
            co_return;
        if (!m_textsFilled && m_companyInfo) {
            m_textsFilled = true;
            fillTexts();
        }
    } catch (const std::exception &error) {
        if (!self || generation != self->m_loadGeneration)
            co_return;
        // The shared sentence, never the failure's own text.
        m_error = shared::errorText(documentStrings(), error);
        emit changed(Part::failure);
        if (!self)
            co_return;
    }
    emit changed(Part::loadEnded);
}

QCoro::Task<> QuoteDocument::loadSketchReads(quint64 generation)
{
    const QPointer<QuoteDocument> self(this);
    const std::optional<Json> reads = co_await shared::orNothing(m_repo.openSketchReads(m_quoteId));
    if (!self || !reads || generation != m_loadGeneration)
        co_return;
    m_sketchReads = reads->is_array() ? *reads : Json::array();
    emit changed(Part::sketchReads);
}

QCoro::Task<> QuoteDocument::loadEarlier(quint64 generation)
{
    const QPointer<QuoteDocument> self(this);
    std::optional<data::EarlierAcceptance> earlier;
    // A draft was never before a customer; offline, what was read last stays.
    if (m_quote && m_quote->status != u"draft") {
        const std::optional<std::optional<data::EarlierAcceptance>> read =
            co_await shared::orNothing(m_repo.earlierAcceptance(m_quoteId));
        if (!read)
            co_return;
        earlier = *read;
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    m_earlier = std::move(earlier);
    emit changed(Part::earlierAcceptance);
}

QCoro::Task<> QuoteDocument::loadCosts(quint64 generation, QStringList ids)
{
    const QPointer<QuoteDocument> self(this);
    std::map<QString, Json> costs;
    std::optional<QString> failure;
    try {
        costs = co_await m_repo.itemCosts(ids);
    } catch (const std::exception &error) {
        // Unreadable cost rows are not rows without costs: the line and the sheet say so.
        failure = shared::errorText(documentStrings(), error);
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    m_costs = std::move(costs);
    m_costsFailure = std::move(failure);
    m_costsRead = true;
    emit changed(Part::costs);
}

QCoro::Task<> QuoteDocument::loadCompany()
{
    const QPointer<QuoteDocument> self(this);
    const std::optional<data::CompanyInfo> info = co_await shared::orNothing(m_repo.company());
    // Without the company's data the home rate of 18 stays and no standard texts are offered.
    if (!self || !info)
        co_return;
    m_companyInfo = info;
    if (info->vatRate > 0)
        m_defaultVat = info->vatRate;
    if (m_quote && !m_textsFilled) {
        m_textsFilled = true;
        fillTexts();
    }
}

void QuoteDocument::fillTexts()
{
    if (!m_quote || !m_companyInfo)
        return;
    Json change = standardTextsFill(*m_quote, *m_companyInfo);
    if (!change.empty())
        updateQuote(std::move(change));
}

void QuoteDocument::setCatalog(std::shared_ptr<const catalog::Catalog> catalog)
{
    if (!catalog || catalog == m_catalog)
        return;
    m_catalog = std::move(catalog);
    ++m_catalogGeneration;
    emit changed(Part::catalog);
}

// The change queue.

void QuoteDocument::run(std::function<QCoro::Task<>()> write, QString done)
{
    m_changes.push_back({std::move(write), std::move(done), ++m_nextTicket});
    if (!m_running)
        drain();
}

QCoro::Task<bool> QuoteDocument::runWaiting(std::function<QCoro::Task<>()> write)
{
    const quint64 ticket = ++m_nextTicket;
    auto end = std::make_shared<ChangeEnd>();
    m_waited[ticket] = end;
    m_changes.push_back({std::move(write), QString(), ticket});
    if (!m_running)
        drain();
    // Named first: GCC 12 destroys a temporary of a co_await expression twice when it suspends.
    ChangeEndAwaiter ended{end};
    const bool ok = co_await ended;
    co_return ok;
}

void QuoteDocument::updateQuote(Json values, QString done)
{
    data::Repo *repo = &m_repo;
    const QString id = m_quoteId;
    const bool altering = changesAccepted(values);
    const bool customerChange = values.contains("customer_id");
    std::function<QCoro::Task<>()> write = [repo, id, values]() { return repo->updateQuote(id, values); };
    if (altering)
        runAltering(std::move(write), std::move(done), customerChange);
    else
        run(std::move(write), std::move(done));
}

QCoro::Task<std::optional<QString>> QuoteDocument::agreeToChange(bool customerChange)
{
    if (!m_quote)
        co_return QString();
    const bool accepted = m_quote->acceptedOnline() && m_quote->acceptedAt;
    // The link a quote went out with belongs to its customer: given to another one, it stops working.
    const bool linkOut = customerChange && m_quote->status != u"draft";
    if (!accepted && !linkOut)
        co_return QString();
    const QString stamp = accepted ? data::acceptanceStamp(*m_quote->acceptedAt) : QString();
    // A change queued before with the user's yes takes it back: this one goes behind it.
    if (accepted && !customerChange && stamp == m_agreed)
        co_return stamp;
    const QPointer<QuoteDocument> self(this);
    // Asked about the acceptance the service holds now, not the one this screen showed: another member
    // may have taken it back (or the customer accepted anew) meanwhile. Then the change is not made, and
    // the quote shows as it stands.
    const std::optional<data::QuoteRow> current = co_await currentQuote();
    if (!self)
        co_return std::nullopt;
    if (!current) {
        emit changed(Part::changeKept);
        co_return std::nullopt;
    }
    const QString currentStamp = current->acceptedOnline() && current->acceptedAt
                                     ? data::acceptanceStamp(*current->acceptedAt)
                                     : QString();
    if (currentStamp != stamp) {
        notice(shared::refusalText(documentStrings(), current->acceptedOnline()
                                                          ? QStringLiteral("quote_accepted")
                                                          : QStringLiteral("acceptance_taken_back")),
               true);
        co_await load();
        if (self)
            emit changed(Part::changeKept);
        co_return std::nullopt;
    }
    // Named first: GCC 12 destroys a temporary of a co_await expression twice when it suspends.
    QWidget *context = m_questions;
    const data::QuoteRow quote = *current;
    bool yes = false;
    if (customerChange)
        yes = co_await askCustomerChange(context, quote);
    else
        yes = co_await askTakeBack(context, quote);
    if (!self)
        co_return std::nullopt;
    if (!yes) {
        emit changed(Part::changeKept);
        co_return std::nullopt;
    }
    co_return stamp;
}

QCoro::Task<std::optional<data::QuoteRow>> QuoteDocument::currentQuote()
{
    const QPointer<QuoteDocument> self(this);
    std::optional<data::QuoteRow> current;
    QString failure;
    try {
        current = co_await m_repo.quote(m_quoteId);
    } catch (const std::exception &error) {
        failure = shared::errorText(documentStrings(), error);
    }
    if (self && !current)
        notice(failure, true);
    co_return current;
}

QCoro::Task<> QuoteDocument::runAltering(std::function<QCoro::Task<>()> write, QString done,
                                         bool customerChange)
{
    const QPointer<QuoteDocument> self(this);
    const std::optional<QString> agreed = co_await agreeToChange(customerChange);
    if (!self || !agreed)
        co_return;
    run(takingBack(std::move(write), *agreed), std::move(done));
}

std::function<QCoro::Task<>()> QuoteDocument::takingBack(std::function<QCoro::Task<>()> write,
                                                         const QString &stamp)
{
    if (stamp.isEmpty())
        return write;
    m_agreed = stamp;
    const data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    return [repo, quoteId, write = std::move(write), stamp]() -> QCoro::Task<> {
        const data::Repo::TakingBack scope(*repo, quoteId, stamp);
        co_await write();
    };
}

void QuoteDocument::endChange(quint64 ticket, bool ok)
{
    if (const auto waited = m_waited.find(ticket); waited != m_waited.end()) {
        const std::shared_ptr<ChangeEnd> end = waited->second;
        m_waited.erase(waited);
        end->ok = ok;
        // The one waiting goes on from the event loop, never inside the queue's run; it does not
        // when the document is gone by then.
        if (end->waiting)
            QMetaObject::invokeMethod(
                this, [end] { end->waiting.resume(); }, Qt::QueuedConnection);
    }
    emit changed(Part::changeEnded);
}

QCoro::Task<> QuoteDocument::drain()
{
    const QPointer<QuoteDocument> self(this);
    m_running = true;
    setBusy(true);
    while (!m_changes.empty()) {
        Change change = std::move(m_changes.front());
        m_changes.pop_front();
        bool written = false;
        QString failure;
        std::exception_ptr refusal;
        // The service refused the change because the customer accepted the quote online meanwhile, or
        // because the acceptance it takes back was taken back by another change meanwhile.
        bool overtaken = false;
        try {
            co_await change.write();
            written = true;
        } catch (const std::exception &error) {
            failure = shared::errorText(documentStrings(), error);
            refusal = std::current_exception();
            const QString code = data::refusalCode(error);
            overtaken =
                code == QLatin1String("quote_accepted") || code == QLatin1String("acceptance_taken_back");
        }
        // A refusal that came of the member's standing (access switched off meanwhile) is the app's
        // to tell.
        const bool told = refusal && co_await shared::toldAsStanding(refusal);
        if (!self)
            co_return;
        if (!written) {
            // The write failed: no reload, what is shown stays; but for a change overtaken by an
            // acceptance or a taking back, after which the page shows the quote as it stands.
            if (!told)
                notice(failure, true);
            if (overtaken) {
                co_await load();
                if (!self)
                    co_return;
            }
            endChange(change.ticket, false);
            if (!self)
                co_return;
            continue;
        }
        co_await load();
        if (!self)
            co_return;
        if (!change.done.isEmpty())
            notice(change.done);
        endChange(change.ticket, true);
        if (!self)
            co_return;
    }
    m_running = false;
    m_agreed.clear();
    setBusy(false);
}

void QuoteDocument::setBusy(bool busy)
{
    m_busy = busy;
    emit changed(Part::busy);
}

void QuoteDocument::setActing(bool acting)
{
    m_acting = acting;
    emit changed(Part::busy);
}

// Changes of the quote.

void QuoteDocument::setLanguage(const LanguageEntry &entry)
{
    if (!m_quote || readOnly())
        return;
    const std::optional<LanguageChange> change =
        languageChange(documentStrings(), *m_quote, entry, m_companyInfo, m_defaultVat);
    if (change)
        updateQuote(change->values, change->done);
}

void QuoteDocument::setVatRate(double chosen)
{
    if (!m_quote)
        return;
    // Against the stored rate: "Save" on a quote without VAT writes the default rate.
    if (const std::optional<LanguageChange> change = vatChange(documentStrings(), m_quote->vatRate, chosen))
        updateQuote(change->values, change->done);
}

void QuoteDocument::switchVat(bool on)
{
    if (readOnly() || isBusy())
        return;
    updateQuote(Json{{"vat_rate", on ? m_defaultVat : 0.0}});
}

void QuoteDocument::setDiscount(double percent)
{
    // A converted quote shows its discount read-only; nothing reaches here from it.
    if (readOnly())
        return;
    updateQuote(Json{{"discount_pct", percent}});
}

void QuoteDocument::setIntroText(const QString &text)
{
    updateQuote(Json{{"intro_text", text.toStdString()}});
}

void QuoteDocument::setNotes(const QString &text)
{
    updateQuote(Json{{"notes", text.toStdString()}});
}

void QuoteDocument::setCustomer(const std::optional<QString> &customerId)
{
    // The same customer again changes nothing, and asks nothing.
    if (m_quote &&
        (m_quote->customer ? std::optional<QString>(m_quote->customer->id) : std::nullopt) == customerId)
        return;
    Json customer = nullptr;
    if (customerId)
        customer = customerId->toStdString();
    updateQuote(Json{{"customer_id", customer}});
}

void QuoteDocument::setTemplate(const QString &name)
{
    updateQuote(Json{{"template", name.toStdString()}});
}

void QuoteDocument::saveStandardTexts()
{
    if (!m_quote || readOnly())
        return;
    const QString language = m_quote->language;
    const QString intro = m_quote->introText.value_or(QString());
    const QString notes = m_quote->notes.value_or(QString());
    data::Repo *repo = &m_repo;
    const QPointer<QuoteDocument> self(this);
    run(
        [repo, self, language, intro, notes]() -> QCoro::Task<> {
            co_await repo->saveQuoteTexts(language, intro, notes);
            // Later swaps and the filling of new quotes use the new texts.
            const data::CompanyInfo info = co_await repo->company();
            if (self)
                self->m_companyInfo = info;
        },
        texts::savedAsStandard(documentStrings(), l10n::Lang::fromCode(language).label()));
}

void QuoteDocument::setStatus(const QString &status)
{
    if (!m_quote)
        return;
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    run([repo, quoteId, status]() { return repo->setQuoteStatus(quoteId, status); });
}

void QuoteDocument::setTotal(double total)
{
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    run([repo, quoteId, total]() { return repo->setQuoteTotal(quoteId, total); },
        texts::totalChanged(documentStrings()));
}

// Changes of the positions.

QCoro::Task<bool> QuoteDocument::savePosition(const catalog::ConfiguredItem &configured,
                                              std::optional<QString> existingId, QString takesBack)
{
    const data::Repo::ItemInput stored =
        positionInput(configured, m_quoteId, existingId, m_company.canSeeCosts());
    data::Repo *repo = &m_repo;
    // Named first: GCC 12 destroys a function object built inside a co_await expression twice.
    const std::function<QCoro::Task<>()> write =
        takingBack([repo, stored]() -> QCoro::Task<> { co_await repo->saveItem(stored); }, takesBack);
    co_return co_await runWaiting(write);
}

QCoro::Task<bool> QuoteDocument::saveGlass(data::Repo::GlassInput input, QString takesBack)
{
    input.quoteId = m_quoteId;
    // Users who may not see costs send none; the service prices the bill for them.
    if (!m_company.canSeeCosts())
        input.costPerM2.reset();
    data::Repo *repo = &m_repo;
    const std::function<QCoro::Task<>()> write =
        takingBack([repo, input]() -> QCoro::Task<> { co_await repo->saveGlass(input); }, takesBack);
    co_return co_await runWaiting(write);
}

void QuoteDocument::setItemName(const QString &itemId, const QString &name)
{
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    runAltering([repo, quoteId, itemId, name]() { return repo->setItemName(quoteId, itemId, name); });
}

void QuoteDocument::setItemPrice(const QString &itemId, double price)
{
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    runAltering([repo, quoteId, itemId, price]() { return repo->setItemPrice(quoteId, itemId, price); });
}

void QuoteDocument::duplicate(const data::QuoteItem &item)
{
    if (!m_quote || readOnly())
        return;
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    runAltering([repo, quoteId, item]() -> QCoro::Task<> { co_await repo->duplicateItem(quoteId, item); });
}

void QuoteDocument::remove(const QString &itemId)
{
    if (!m_quote || readOnly())
        return;
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    runAltering([repo, quoteId, itemId]() { return repo->deleteItem(quoteId, itemId); });
}

void QuoteDocument::saveServices(std::vector<data::QuoteService> lines)
{
    if (!m_quote || readOnly())
        return;
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    runAltering([repo, quoteId, lines]() { return repo->saveServices(quoteId, lines); });
}

QCoro::Task<> QuoteDocument::useSketchRead(QString readId)
{
    const QPointer<QuoteDocument> self(this);
    // Its banner stays when this fails; the positions are stored all the same.
    co_await shared::succeeded(m_repo.closeSketchRead(readId, true));
    if (self)
        co_await load();
}

QCoro::Task<> QuoteDocument::discardSketchRead(QString readId)
{
    const QPointer<QuoteDocument> self(this);
    // A failure changes nothing: the banner stays.
    if (co_await shared::succeeded(m_repo.closeSketchRead(readId, false)) && self)
        co_await load();
}

// Actions of the quote as a whole. Documents, the mail and the hand-over set the busy state
// themselves; the status buttons and the total go through the change queue.

QCoro::Task<> QuoteDocument::pdf(QWidget *page, bool preview)
{
    const QuoteControl which = preview ? QuoteControl::preview : QuoteControl::pdf;
    if (!m_quote || !control(which).enabled)
        co_return;
    data::Repo *repo = &m_repo;
    const QuoteDocumentInput input = documentInput();
    // Named first: GCC 12 destroys a function object built inside a co_await expression twice.
    const std::function<QCoro::Task<QByteArray>()> build = [repo, input]() {
        return buildQuotePdf(*repo, input);
    };
    co_await document(page, build, quotePdfName(m_quote->number), preview, QStringLiteral("quote PDF"));
}

QCoro::Task<> QuoteDocument::sketches(QWidget *page)
{
    if (!m_quote || !control(QuoteControl::sketches).enabled)
        co_return;
    data::Repo *repo = &m_repo;
    const QuoteDocumentInput input = documentInput();
    const std::function<QCoro::Task<QByteArray>()> build = [repo, input]() {
        return buildQuoteSketches(*repo, input);
    };
    const QString fileName =
        QString::fromStdString(engine::documentFileName("skica-", m_quote->number.toStdString()));
    co_await document(page, build, fileName, true, QStringLiteral("sketch sheets"));
}

QCoro::Task<> QuoteDocument::document(QWidget *page, std::function<QCoro::Task<QByteArray>()> build,
                                      QString fileName, bool preview, QString what)
{
    const QPointer<QuoteDocument> self(this);
    shared::ActionOptions options;
    options.busy = [self](bool busy) {
        if (self)
            self->setActing(busy);
    };
    options.failureText = [what, preview](const std::exception &error) {
        // Where it failed in place of a stack, which C++ does not keep for an exception.
        qDebug().noquote() << errorLine("PDF_ERROR: ", error) + QStringLiteral("\nat: ") + what +
                                  (preview ? QStringLiteral(", preview") : QStringLiteral(", save"));
        return shared::errorText(documentStrings(), error);
    };
    const shared::ActionWork work = [build, fileName, preview](shared::ActionScope &scope) -> QCoro::Task<> {
        if (preview) {
            co_await shared::previewPdf(build, scope.page(), fileName);
        } else {
            QByteArray bytes = co_await scope.wait(build());
            co_await shared::saveFile(std::move(bytes), fileName, scope.page());
        }
    };
    // No word on success: the file or the preview is the answer.
    co_await shared::runAction(page, work, std::move(options));
}

QCoro::Task<> QuoteDocument::email(QWidget *page)
{
    if (!m_quote || !control(QuoteControl::email).enabled)
        co_return;
    const QPointer<QuoteDocument> self(this);
    const QPointer<QWidget> context(page);
    const l10n::S s = documentStrings();
    shared::FormOptions form;
    form.saveLabel = texts::send(s);
    if (m_quote->customer && m_quote->customer->email)
        form.initial.insert(QStringLiteral("to"), *m_quote->customer->email);
    form.validate = [s](const shared::FormValues &values) { return emailProblem(s, values); };
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(page, emailFields(s), texts::emailTitle(s), form);
    if (!self || !context || !values || !m_quote)
        co_return;
    const QString to = values->value(QStringLiteral("to")).toString().trimmed();
    const QString message = values->value(QStringLiteral("message")).toString();

    data::Repo *repo = &m_repo;
    const QuoteDocumentInput input = documentInput();
    const QString quoteId = m_quoteId;
    auto reply = std::make_shared<Json>();
    shared::ActionOptions options;
    options.busy = [self](bool busy) {
        if (self)
            self->setActing(busy);
    };
    options.failureText = [s](const std::exception &error) {
        // The error's code and message only: never the address, the message or the PDF.
        qDebug().noquote() << errorLine("EMAIL_ERROR: ", error);
        return shared::errorText(s, error);
    };
    options.done = [context, reply, to] {
        const EmailOutcome outcome = emailOutcome(documentStrings(), *reply, to);
        shared::showMToast(context, outcome.text, outcome.error);
    };
    const shared::ActionWork work = [self, repo, input, quoteId, to, message,
                                     reply](shared::ActionScope &scope) -> QCoro::Task<> {
        const QByteArray pdf = co_await buildQuotePdf(*repo, input);
        // The PDF's base64 and the call's body are made off the UI thread: with photos in it a
        // quote's PDF runs to megabytes.
        const std::function<Json()> params = [quoteId, to, message, pdf, language = input.quote.language] {
            return quoteMailParams(quoteId, to, message, pdf, language);
        };
        const QString procedure = QStringLiteral("send_quote_email");
        *reply = co_await scope.wait(repo->rpcOffThread(procedure, params));
        // Read again after every answer: a draft that went out shows as sent.
        if (self)
            co_await self->load();
    };
    co_await shared::runAction(page, work, std::move(options));
}

QCoro::Task<> QuoteDocument::toProduction(QWidget *page)
{
    if (!m_quote || !control(QuoteControl::toProduction).enabled)
        co_return;
    const QPointer<QuoteDocument> self(this);
    // A quote without a standing acceptance becomes an order only when the user says so, asked on the
    // quote as the service holds it now: another member may have taken its acceptance back meanwhile.
    const std::optional<data::QuoteRow> current = co_await currentQuote();
    if (!self || !current || !m_quote)
        co_return;
    const data::QuoteRow quote = *current;
    if (quote.status != m_quote->status || quote.acceptedAt != m_quote->acceptedAt) {
        co_await load();
        if (!self || !m_quote || !control(QuoteControl::toProduction).enabled)
            co_return;
    }
    const bool anyway = co_await askProductionAnyway(page, quote);
    if (!anyway || !self || !m_quote)
        co_return;
    data::Repo *repo = &m_repo;
    shell::Navigator *navigator = &m_navigator;
    const QString quoteId = m_quoteId;
    shared::ActionOptions options;
    options.busy = [self](bool busy) {
        if (self)
            self->setActing(busy);
    };
    const shared::ActionWork work = [repo, navigator, quoteId](shared::ActionScope &scope) -> QCoro::Task<> {
        const QString orderId = co_await scope.wait(repo->quoteToOrder(quoteId));
        shared::showMToast(scope.page(), documentStrings().orderCreated());
        navigator->openOrder(orderId);
        // A user without the production module stays here: the quote now shows as converted.
        scope.ensureAlive();
    };
    const bool made = co_await shared::runAction(page, work, std::move(options));
    if (made && self)
        co_await load();
}

QCoro::Task<> QuoteDocument::copyCustomerLink(QWidget *page)
{
    if (!m_quote || !control(QuoteControl::customerLink).shown)
        co_return;
    data::Repo *repo = &m_repo;
    const QString token = m_quote->publicToken;
    const shared::ActionWork work = [repo, token](shared::ActionScope &scope) -> QCoro::Task<> {
        // The service's own address for customer links: the one its quote mails carry.
        const QString procedure = QStringLiteral("portal_base");
        const Json base = co_await scope.wait(repo->rpc(procedure, Json::object()));
        const l10n::S &s = documentStrings();
        if (!base.is_string() || base.get<std::string>().empty() || token.isEmpty()) {
            shared::showMToast(scope.page(), texts::linksNotSetUp(s), true);
            shared::ActionScope::stop();
        }
        QGuiApplication::clipboard()->setText(QString::fromStdString(base.get<std::string>()) +
                                              QStringLiteral("/?oferta=") + token);
        shared::showMToast(scope.page(), s.linkCopied());
    };
    co_await shared::runAction(page, work);
}

} // namespace mirovel::features::quotes
