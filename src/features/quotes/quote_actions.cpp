#include "features/quotes/quote_actions.h"

#include "catalog/catalog.h"
#include "core/text_styles.h"
#include "data/repo.h"
#include "data/run_off_thread.h"
#include "documents/quote_pdf.h"
#include "engine/document_names.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quotes_texts.h"
#include "features/shell/navigator.h"
#include "l10n/lang.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "shared/save_file_io.h"
#include "shared/text_entry.h"
#include "shared/toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

const l10n::S &actionStrings()
{
    return l10n::StringsScope::instance().s();
}

/** The text table of the quote's own language. */
l10n::S quoteStrings(const data::QuoteRow &quote)
{
    return l10n::S(l10n::Lang::fromCode(quote.language));
}

/** The body of "Change the total"; it keeps the field's committed value as its working value. */
class TotalDialogBody : public QWidget
{
public:
    explicit TotalDialogBody(double total) : m_value(total)
    {
        const l10n::S &s = actionStrings();
        setObjectName(QStringLiteral("totalDialog"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        auto *text =
            new shared::MLabel(texts::changeTotalBody(s), core::MText::body(), core::ColorRole::ink2, this);
        text->setWordWrap(true);
        column->addWidget(text);
        m_field = new shared::MmField(this);
        m_field->setObjectName(QStringLiteral("totalInput"));
        m_field->setDecimals(2);
        m_field->setRange(1, 9'999'999);
        m_field->setSuffix(QString::fromUtf8("€"));
        m_field->setLabel(texts::totalField(s));
        m_field->setFieldWidth(200);
        m_field->setValue(total);
        column->addWidget(m_field, 0, Qt::AlignLeft);
        connect(m_field, &shared::MmField::changed, this, [this](double value) {
            m_value = value;
            m_field->setValue(value);
        });
        m_save = new shared::MButton(s.save(), shared::MButtonKind::accent);
        m_save->setObjectName(QStringLiteral("totalSave"));
        connect(m_save, &QAbstractButton::clicked, this, [this] {
            commitThenClose(m_field, this, [this] {
                if (shared::MDialog *dialog = shared::MDialog::of(this))
                    dialog->closeWith(m_value);
            });
        });
    }

    shared::MButton *saveButton() const { return m_save; }

private:
    double m_value;
    shared::MmField *m_field;
    shared::MButton *m_save;
};

QString errorLine(const char *prefix, const std::exception &error)
{
    return QLatin1String(prefix) + QString::fromUtf8(error.what());
}

} // namespace

QIcon quoteActionIcon(QuoteControl control)
{
    switch (control) {
    case QuoteControl::preview:
        return shared::strokeIcon([](QPainter &p) {
            QPainterPath eye;
            eye.moveTo(2, 12);
            eye.quadTo(12, 2, 22, 12);
            eye.quadTo(12, 22, 2, 12);
            p.drawPath(eye);
            p.drawEllipse(QPointF(12, 12), 3, 3);
        });
    case QuoteControl::email:
        return shared::kitIcon(shared::KitIcon::mail);
    case QuoteControl::customerLink:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3.5, 3.5);
            p.drawRoundedRect(QRectF(10.5, 8.5, 11, 7), 3.5, 3.5);
        });
    default:
        return {};
    }
}

QCoro::Task<QByteArray> buildQuotePdf(data::Repo &repo, QuoteDocumentInput input)
{
    documents::QuoteDocument document;
    document.company = co_await repo.company();
    document.assets = co_await repo.assets();
    document.s = quoteStrings(input.quote);
    document.quote = std::move(input.quote);
    document.items = std::move(input.items);
    document.catalog = std::move(input.catalog);
    auto work = [document = std::move(document)]() mutable {
        document.panelImages = documents::QuotePdf::panelImages(document.items);
        return documents::QuotePdf::build(document);
    };
    co_return co_await data::runOffThread(std::move(work));
}

QCoro::Task<QByteArray> buildQuoteSketches(data::Repo &repo, QuoteDocumentInput input)
{
    const data::CompanyInfo company = co_await repo.company();
    auto work = [company, input = std::move(input)] {
        return documents::QuotePdf::sketches(company, input.items, input.quote, quoteStrings(input.quote),
                                             *input.catalog);
    };
    co_return co_await data::runOffThread(std::move(work));
}

QString quotePdfName(const QString &number)
{
    return QString::fromStdString(engine::documentFileName("oferta-", number.toStdString()));
}

QList<shared::F> emailFields(const l10n::S &s)
{
    return {shared::F{.key = QStringLiteral("to"),
                      .label = texts::customerEmail(s),
                      .kind = shared::FKind::text,
                      .required = true,
                      .hint = QStringLiteral("emri@shembull.com")},
            shared::F{.key = QStringLiteral("message"),
                      .label = texts::messageOptional(s),
                      .kind = shared::FKind::multiline}};
}

std::optional<QString> emailProblem(const l10n::S &s, const shared::FormValues &values)
{
    if (!shared::isMailAddress(values.value(QStringLiteral("to")).toString()))
        return s.emailInvalid();
    return std::nullopt;
}

Json quoteMailParams(const QString &quoteId, const QString &to, const QString &message, const QByteArray &pdf,
                     const QString &language)
{
    Json params{{"p_quote", quoteId.toStdString()},
                {"p_to", to.toStdString()},
                {"p_message", nullptr},
                {"p_pdf", nullptr},
                {"p_lang", language.toStdString()}};
    if (!message.isEmpty())
        params["p_message"] = message.toStdString();
    // Moved in, never copied: it can be megabytes.
    params["p_pdf"] = pdf.toBase64().toStdString();
    return params;
}

EmailOutcome emailOutcome(const l10n::S &s, const Json &reply, const QString &address)
{
    if (reply.is_object() && reply.value("ok", Json()) == true)
        return {texts::quoteSentTo(s, address), false};
    if (reply.is_object() && reply.value("code", Json()) == "limit")
        return {texts::emailLimit(s), true};
    return {s.somethingWrong(), true};
}

QCoro::Task<std::optional<double>> showTotalDialog(QWidget *context, double total)
{
    auto *body = new TotalDialogBody(total);
    QList<QWidget *> actions{body->saveButton()};
    co_return co_await shared::showMDialog<double>(context, body, texts::changeTotal(actionStrings()),
                                                   std::move(actions));
}

std::optional<double> totalToWrite(double stored, double chosen)
{
    const double total = std::max(1.0, chosen);
    if (std::abs(total - stored) < 0.005)
        return std::nullopt;
    return total;
}

// The editor's actions on the quote as a whole. Documents, the mail and the hand-over set the busy
// state themselves; the status buttons, the total and the customer go through the change runner.

QuoteDocumentInput QuoteEditorPage::documentInput() const
{
    return {*m_quote, m_items, m_catalog};
}

QCoro::Task<> QuoteEditorPage::pdf(bool preview)
{
    const QuoteControl control = preview ? QuoteControl::preview : QuoteControl::pdf;
    if (!m_quote || !controlState(control, facts()).enabled)
        co_return;
    data::Repo *repo = &m_repo;
    const QuoteDocumentInput input = documentInput();
    // Named first: GCC 12 destroys a function object built inside a co_await expression twice.
    const std::function<QCoro::Task<QByteArray>()> build = [repo, input]() {
        return buildQuotePdf(*repo, input);
    };
    co_await document(build, quotePdfName(m_quote->number), preview, QStringLiteral("quote PDF"));
}

QCoro::Task<> QuoteEditorPage::sketches()
{
    if (!m_quote || !controlState(QuoteControl::sketches, facts()).enabled)
        co_return;
    data::Repo *repo = &m_repo;
    const QuoteDocumentInput input = documentInput();
    const std::function<QCoro::Task<QByteArray>()> build = [repo, input]() {
        return buildQuoteSketches(*repo, input);
    };
    const QString fileName =
        QString::fromStdString(engine::documentFileName("skica-", m_quote->number.toStdString()));
    co_await document(build, fileName, true, QStringLiteral("sketch sheets"));
}

QCoro::Task<> QuoteEditorPage::document(std::function<QCoro::Task<QByteArray>()> build, QString fileName,
                                        bool preview, QString what)
{
    const QPointer<QuoteEditorPage> self(this);
    setActing(true);
    QString failure;
    try {
        if (preview) {
            co_await shared::previewPdf(build, this, fileName);
        } else {
            QByteArray bytes = co_await build();
            if (self)
                co_await shared::saveFile(std::move(bytes), fileName, this);
        }
    } catch (const std::exception &error) {
        // Where it failed in place of a stack, which C++ does not keep for an exception.
        qDebug().noquote() << errorLine("PDF_ERROR: ", error) + QStringLiteral("\nat: ") + what +
                                  (preview ? QStringLiteral(", preview") : QStringLiteral(", save"));
        failure = shared::errorText(actionStrings(), error);
    }
    if (!self)
        co_return;
    // No word on success: the file or the preview is the answer.
    if (!failure.isEmpty())
        shared::showMToast(this, failure, true);
    setActing(false);
}

QCoro::Task<> QuoteEditorPage::email()
{
    if (!m_quote || !controlState(QuoteControl::email, facts()).enabled)
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    const l10n::S s = actionStrings();
    shared::FormOptions options;
    options.saveLabel = texts::send(s);
    if (m_quote->customer && m_quote->customer->email)
        options.initial.insert(QStringLiteral("to"), *m_quote->customer->email);
    options.validate = [s](const shared::FormValues &values) { return emailProblem(s, values); };
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, emailFields(s), texts::emailTitle(s), options);
    if (!self || !values || !m_quote)
        co_return;
    const QString to = values->value(QStringLiteral("to")).toString().trimmed();
    const QString message = values->value(QStringLiteral("message")).toString();

    setActing(true);
    data::Repo *repo = &m_repo;
    const QuoteDocumentInput input = documentInput();
    Json reply;
    QString failure;
    try {
        const QByteArray pdf = co_await buildQuotePdf(*repo, input);
        // The PDF's base64 and the call's body are made off the UI thread: with photos in it a
        // quote's PDF runs to megabytes.
        const std::function<Json()> params = [quoteId = m_quoteId, to, message, pdf,
                                              language = input.quote.language] {
            return quoteMailParams(quoteId, to, message, pdf, language);
        };
        const QString procedure = QStringLiteral("send_quote_email");
        reply = co_await repo->rpcOffThread(procedure, params);
        if (!self)
            co_return;
        // Reloaded after every answer: a draft that went out shows as sent.
        co_await load();
    } catch (const std::exception &error) {
        // The error's code and message only: never the address, the message or the PDF.
        qDebug().noquote() << errorLine("EMAIL_ERROR: ", error);
        failure = shared::errorText(s, error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        shared::showMToast(this, failure, true);
    } else {
        const EmailOutcome outcome = emailOutcome(actionStrings(), reply, to);
        shared::showMToast(this, outcome.text, outcome.error);
    }
    setActing(false);
}

QCoro::Task<> QuoteEditorPage::editTotal()
{
    if (!m_quote || readOnly() || !controlState(QuoteControl::totalTap, facts()).enabled)
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    const std::optional<double> chosen = co_await showTotalDialog(this, m_quote->total);
    if (!self || !chosen || !m_quote)
        co_return;
    const std::optional<double> total = totalToWrite(m_quote->total, *chosen);
    if (!total)
        co_return;
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    const double value = *total;
    run([repo, quoteId, value]() { return repo->setQuoteTotal(quoteId, value); },
        texts::totalChanged(actionStrings()));
}

void QuoteEditorPage::setStatus(const QString &status)
{
    if (!m_quote)
        return;
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    run([repo, quoteId, status]() { return repo->setQuoteStatus(quoteId, status); });
}

QCoro::Task<> QuoteEditorPage::toProduction()
{
    if (!m_quote || !controlState(QuoteControl::toProduction, facts()).enabled)
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    setActing(true);
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    QString orderId;
    QString failure;
    try {
        orderId = co_await repo->quoteToOrder(quoteId);
    } catch (const std::exception &error) {
        failure = shared::errorText(actionStrings(), error);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        shared::showMToast(this, failure, true);
        setActing(false);
        co_return;
    }
    shared::showMToast(this, actionStrings().orderCreated());
    m_navigator.openOrder(orderId);
    // A user without the production module stays here: the quote now shows as converted.
    if (!self)
        co_return;
    setActing(false);
    co_await load();
}

QCoro::Task<> QuoteEditorPage::copyCustomerLink()
{
    if (!m_quote || !controlState(QuoteControl::customerLink, facts()).shown)
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    const QString token = m_quote->publicToken;
    Json base;
    QString failure;
    try {
        // The service's own address for customer links: the one its quote mails carry.
        const QString procedure = QStringLiteral("portal_base");
        base = co_await m_repo.rpc(procedure, Json::object());
    } catch (const std::exception &error) {
        failure = shared::errorText(actionStrings(), error);
    }
    if (!self)
        co_return;
    const l10n::S &s = actionStrings();
    if (!failure.isEmpty()) {
        shared::showMToast(this, failure, true);
    } else if (!base.is_string() || base.get<std::string>().empty() || token.isEmpty()) {
        shared::showMToast(this, texts::linksNotSetUp(s), true);
    } else {
        QGuiApplication::clipboard()->setText(QString::fromStdString(base.get<std::string>()) +
                                              QStringLiteral("/?oferta=") + token);
        shared::showMToast(this, s.linkCopied());
    }
}

} // namespace mirovel::features::quotes
