#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/run_off_thread.h"
#include "features/catalog/article_import.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/open_file.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <atomic>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

/** The largest file the import opens: far above any article list, far below what would strain
 *  the app's memory. */
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

/** The rows of the list that the confirmation shows one by one. */
constexpr int kListed = 8;

/** What reading a file ended with. */
struct ReadOutcome
{
    MappedRows mapped;
    QString failure; // the reader's own words, for the log; empty when the file was read
};

/** The confirmation's body: the counts, the doubtful rows, the first rows and how many more. */
QWidget *confirmationBody(const QList<ImportRow> &rows)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    int added = 0;
    QStringList doubtful;
    for (const ImportRow &row : rows) {
        added += row.existingId ? 0 : 1;
        if (row.doubtful)
            doubtful << row.code;
    }
    auto *summary = new shared::MLabel(texts::importSummary(currentS(), added, int(rows.size()) - added),
                                       theme::MText::body(), theme::ColorRole::ink2, body);
    summary->setObjectName(QStringLiteral("importSummary"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    if (!doubtful.isEmpty()) {
        const QString codes = doubtful.mid(0, 6).join(QStringLiteral(", ")) +
                              (doubtful.size() > 6 ? QStringLiteral(", …") : QString());
        auto *warning = new shared::MLabel(texts::importDoubtful(currentS(), int(doubtful.size()), codes),
                                           theme::MText::bodyS(), theme::ColorRole::warn, body);
        warning->setObjectName(QStringLiteral("importDoubtful"));
        warning->setWordWrap(true);
        column->addWidget(warning);
    }
    for (int i = 0; i < std::min<int>(kListed, int(rows.size())); ++i) {
        const ImportRow &row = rows.at(i);
        auto *line = new QWidget(body);
        line->setObjectName(QStringLiteral("importRow"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto *code = new shared::MLabel(theme::MText::numS(), theme::ColorRole::ink, line);
        code->setFixedWidth(90);
        code->setElided(true);
        code->setText(row.code);
        auto *name = new shared::MLabel(theme::MText::bodyS(), theme::ColorRole::ink, line);
        name->setText(name->fontMetrics().elidedText(row.name, Qt::ElideRight, 240));
        name->setToolTip(shared::plainToolTip(row.name));
        auto *price = new shared::MLabel(row.price ? shared::euro(*row.price) : QStringLiteral("–"),
                                         theme::MText::numS(), theme::ColorRole::ink2, line);
        layout->addWidget(code);
        layout->addWidget(name, 1);
        layout->addWidget(price);
        if (row.doubtful)
            layout->addWidget(new shared::MChip(texts::importCheck(currentS()), theme::ColorRole::warn,
                                                theme::ColorRole::warnSoft, line));
        layout->addWidget(row.existingId
                              ? new shared::MChip(texts::importUpdate(currentS()), theme::ColorRole::info,
                                                  theme::ColorRole::infoSoft, line)
                              : new shared::MChip(texts::importNew(currentS()), theme::ColorRole::success,
                                                  theme::ColorRole::successSoft, line));
        column->addWidget(line);
    }
    if (rows.size() > kListed) {
        auto *more = new shared::MLabel(texts::importMore(currentS(), int(rows.size()) - kListed),
                                        theme::MText::bodyS(), theme::ColorRole::ink3, body);
        more->setObjectName(QStringLiteral("importMore"));
        column->addWidget(more);
    }
    return body;
}

/** The rows as the import procedure takes them; costs only for those who may see them. */
Json procedureRows(const QList<ImportRow> &rows, bool withCosts)
{
    Json list = Json::array();
    for (const ImportRow &row : rows)
        list.push_back(Json{{"code", row.code.toStdString()},
                            {"name", row.name.toStdString()},
                            {"kind", row.kind.toStdString()},
                            {"unit", row.unit.toStdString()},
                            {"price", row.price ? Json(*row.price) : Json(nullptr)},
                            {"cost", withCosts && row.cost ? Json(*row.cost) : Json(nullptr)}});
    return list;
}

/** Hides the page's progress strip when the import ends, however it ends. */
struct ProgressGuard
{
    std::function<void()> hide;
    ~ProgressGuard()
    {
        if (hide)
            hide();
    }
};

/** The rows of the file, mapped onto the catalogue, read off the UI thread; or why they could not be. */
QCoro::Task<ReadOutcome> readOutcome(QString path, QByteArray bytes, bool tooLarge,
                                     std::shared_ptr<const mirovel::catalog::Catalog> catalog)
{
    ReadOutcome outcome;
    if (tooLarge) {
        outcome.failure = QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes);
    } else {
        const QString name = QFileInfo(path).fileName();
        auto read = [name, bytes, catalog]() -> ReadOutcome {
            ReadOutcome result;
            // Parsing, on the reading thread: a file that cannot be read becomes the outcome's
            // failure, which the flow tells in its own words below.
            try {
                result.mapped = mapRows(readImportFile(name, bytes), *catalog);
            } catch (const std::exception &error) {
                result.failure = QString::fromUtf8(error.what());
            }
            return result;
        };
        outcome = co_await data::runOffThread(std::move(read));
    }
    co_return outcome;
}

/** Tells why a file gave no rows; false when it gave some. */
bool toldUnreadable(QWidget *page, const ReadOutcome &outcome)
{
    if (!outcome.failure.isEmpty()) {
        qDebug().noquote() << QStringLiteral("IMPORT_ERROR: ") + outcome.failure;
        shared::showMToast(page, texts::importUnreadable(currentS()), true);
        return true;
    }
    if (!outcome.mapped.reason.isEmpty()) {
        shared::showMToast(page,
                           outcome.mapped.reason == u"header" ? texts::importNoHeader(currentS())
                                                              : texts::importEmpty(currentS()),
                           true);
        return true;
    }
    return false;
}

/** How many rows the service wrote, and each refused row's code with the reason in words. */
std::pair<int, QStringList> importAnswer(const Json &answer)
{
    const Json results = answer.value("results", Json::array());
    int written = 0;
    QStringList refused;
    for (const Json &result : results) {
        if (result.value("status", "") == "refused")
            refused << QString::fromStdString(result.value("code", std::string())) + QStringLiteral(": ") +
                           texts::refusal(currentS(),
                                          QString::fromStdString(result.value("reason", std::string())));
        else
            ++written;
    }
    return {written, refused};
}

/** The import's result: how many rows were written and refused, and each refused row. */
QWidget *resultBody(int written, const QStringList &refused)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *summary = new shared::MLabel(texts::importResult(currentS(), written, int(refused.size())),
                                       theme::MText::body(), theme::ColorRole::ink2, body);
    summary->setObjectName(QStringLiteral("importResult"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    for (const QString &line : refused) {
        auto *label = new shared::MLabel(line, theme::MText::bodyS(), theme::ColorRole::danger, body);
        label->setObjectName(QStringLiteral("importRefused"));
        column->addWidget(label);
    }
    return body;
}

} // namespace

QCoro::Task<bool> CatalogPage::importArticles()
{
    if (!manages())
        co_return false;
    const QPointer<CatalogPage> self(this);
    const std::optional<QString> path = co_await shared::pickFileToOpen(
        this, texts::importButton(currentS()), QStringLiteral("Excel / CSV (*.xlsx *.csv *.txt)"),
        QStringLiteral("importFileDialog"));
    if (!self || !path)
        co_return false;

    const shared::ReadFile file = shared::readFileAtMost(*path, kMaxFileBytes);
    const QByteArray bytes = file.bytes;
    const bool tooLarge = file.tooLarge;
    if (bytes.isEmpty() && !tooLarge)
        co_return false;

    ProgressGuard guard{[self] {
        if (self)
            self->hideProgress();
    }};
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelImport = [this, cancelled] {
        *cancelled = true;
        hideProgress();
    };
    showProgress(texts::importReading(currentS()), true);

    const ReadOutcome outcome = co_await readOutcome(*path, bytes, tooLarge, m_catalog);
    if (!self || *cancelled)
        co_return false;
    hideProgress();

    if (toldUnreadable(this, outcome))
        co_return false;
    const MappedRows &mapped = outcome.mapped;

    QList<QWidget *> actions{shared::answerButton(currentS().cancel(), shared::MButtonKind::secondary,
                                                  QStringLiteral("importCancelButton"), false),
                             shared::answerButton(texts::importAction(currentS()),
                                                  shared::MButtonKind::accent,
                                                  QStringLiteral("importConfirm"), true)};
    const std::optional<bool> confirmed =
        co_await shared::showMDialog<bool>(this, confirmationBody(mapped.rows),
                                           texts::importTitle(currentS(), int(mapped.rows.size())), actions);
    if (!self || !confirmed || !*confirmed)
        co_return false;

    // One call, one transaction: the service writes every row it accepts and says why it refused
    // the others, so nothing is left half-imported without the user being told.
    showProgress(texts::importWriting(currentS(), int(mapped.rows.size())), false);
    const Json params{{"p_company", m_repo.companyId().toStdString()},
                      {"p_rows", procedureRows(mapped.rows, showsCosts())}};
    const Json answer = co_await m_repo.rpc(QStringLiteral("import_articles"), params);
    if (!self)
        co_return false;
    hideProgress();

    const auto [written, refused] = importAnswer(answer);
    if (!refused.isEmpty()) {
        QWidget *body = resultBody(written, refused);
        QList<QWidget *> close{shared::answerButton(currentS().close(), shared::MButtonKind::primary,
                                                    QStringLiteral("importResultClose"), true)};
        co_await shared::showMDialog<bool>(this, body, texts::importResultTitle(currentS()), close);
    }
    co_return written > 0;
}

} // namespace mirovel::features::catalog
