/*
 * Supplies what a quote's actions need: icons, documents, the mail form with its request and
 * reply, and the dialog for a new total. The two document builders first await their data from the
 * repo, then hand a closure that holds everything it needs to a worker. The mail functions follow
 * one another: the form's fields, the check of the address, the parameters, the text for the
 * reply. A figure from the total dialog goes through totalToWrite(), which decides whether there
 * is anything to store.
 */
#include "features/quotes/quote_actions.h"

#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/run_off_thread.h"
#include "documents/quote_pdf.h"
#include "engine/document_names.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/quotes_texts.h"
#include "l10n/lang.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "shared/text_entry.h"
#include "theme/text_styles.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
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
    // Returned by value, so a document can own its table and take it to the worker, independent of
    // the screen's table in actionStrings().
    return l10n::S(l10n::Lang::fromCode(quote.language));
}

/** The body of "Change the total"; it keeps the field's committed value as its working value. */
class TotalDialogBody : public QWidget
{
public:
    // m_value starts at the given total, so "Save" without an edit answers with that same figure.
    explicit TotalDialogBody(double total) : m_value(total)
    {
        const l10n::S &s = actionStrings();
        setObjectName(QStringLiteral("totalDialog"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        auto *text =
            new shared::MLabel(texts::changeTotalBody(s), theme::MText::body(), theme::ColorRole::ink2, this);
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
            // The inner lambda reads m_value when it runs, not when the button is clicked, so a
            // figure committed just before closing is the one returned.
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

} // namespace

QIcon quoteActionIcon(QuoteControl control)
{
    switch (control) {
    case QuoteControl::preview:
        // Two curves meet at (2, 12) and (22, 12). Their control points at y 2 and 22 bring the
        // lids to y 7 and 17, which leaves 2 units around the pupil of radius 3.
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
    // The repo is used only for these two reads, before the worker starts. `input` is taken by
    // value, so it survives the suspensions.
    documents::QuoteDocument document;
    document.company = co_await repo.company();
    document.assets = co_await repo.assets();
    // Must come before the quote is moved out on the next line, since it reads the quote's
    // language.
    document.s = quoteStrings(input.quote);
    document.quote = std::move(input.quote);
    document.items = std::move(input.items);
    document.catalog = std::move(input.catalog);
    // Mutable because the worker fills in the panel images, which have to be there before build()
    // reads the document. The document's shared pointer keeps the catalogue alive meanwhile.
    auto work = [document = std::move(document)]() mutable {
        document.panelImages = documents::QuotePdf::panelImages(document.items);
        return documents::QuotePdf::build(document);
    };
    co_return co_await data::runOffThread(std::move(work));
}

QCoro::Task<QByteArray> buildQuoteSketches(data::Repo &repo, QuoteDocumentInput input)
{
    const data::CompanyInfo company = co_await repo.company();
    // The text table is made inside the worker from the quote it owns. The catalogue is
    // dereferenced there, so `input.catalog` must not be null.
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
    // The key "to" is the one emailProblem() reads back; the two must stay the same.
    return {shared::F{.key = QStringLiteral("to"),
                      .label = texts::customerEmail(s),
                      .kind = shared::FKind::text,
                      .required = true,
                      .hint = s.emailExample()},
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
    // Both optional-looking keys start as null, so the request has the same five keys whether or
    // not there is a message. Base64 turns 3 bytes into 4 characters, so a PDF of 3 MB adds about
    // 4 MB.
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
    // The object check comes first because value() throws on any other JSON type. A missing `ok`
    // reads as null and the text "true" is not the boolean, so neither is a success.
    if (reply.is_object() && reply.value("ok", Json()) == true)
        return {texts::quoteSentTo(s, address), false};
    if (reply.is_object() && reply.value("code", Json()) == "limit")
        return {texts::emailLimit(s), true};
    return {s.somethingWrong(), true};
}

QCoro::Task<std::optional<double>> showTotalDialog(QWidget *context, double total)
{
    auto *body = new TotalDialogBody(total);
    // The body owns the pointer to its "Save" button, so it has to exist before this list of
    // actions.
    QList<QWidget *> actions{body->saveButton()};
    co_return co_await shared::showMDialog<double>(context, body, texts::changeTotal(actionStrings()),
                                                   std::move(actions));
}

std::optional<double> totalToWrite(double stored, double chosen)
{
    // The same lower bound as the dialog's field; the upper bound is not applied here.
    const double total = std::max(1.0, chosen);
    // Stored 1234.50 and chosen 1234.504 differ by 0.004, so nothing is written; 1234.51 is. The
    // raised figure is compared, so 0 stored and 0 chosen gives 1.
    if (std::abs(total - stored) < 0.005)
        return std::nullopt;
    return total;
}

} // namespace mirovel::features::quotes
