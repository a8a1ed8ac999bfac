#pragma once

#include "engine/json.h"
#include "engine/pricing.h"
#include "features/quotes/glass_position.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace mirovel::l10n {
class S;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

class ReadingMessage;

/** The glass lines of one reading in glass mode, in the order of its `rows`: sizes above 0 and at
 *  most 10000 mm (rounded to whole millimetres), 1 to 9999 whole pieces, the read price or else the
 *  matched type's, the type's cost. */
std::vector<GlassEntry> glassRowsFrom(const Json &result, const std::vector<engine::GlassRef> &types);

/** The catalogue glass type a read name and price stand for: the first type whose name is the read
 *  name (letters and digits alone, in lower case), else the first that contains it or is contained
 *  in it, else, with a price above 0, the one type whose price per m² is within half a cent of it. */
std::optional<engine::GlassRef> matchGlass(const std::vector<engine::GlassRef> &types, const QString &name,
                                           double price);

/** The body of the dialog "Glass from the sheet": it reads the sheet when it opens (unless given rows
 *  to show again), then shows the rows to check, correct and delete, or the failure with "Cancel".
 *  Object names: glassSheet, glassSheetMessage (with Text), glassSheetHint, glassSheetRow_<i>,
 *  glassSheetRowSize_<i>, glassSheetRowName_<i>, glassSheetRowAmount_<i>, glassSheetRowDelete_<i>,
 *  glassSheetTotal, glassSheetCancel, glassSheetAdd. */
class GlassSheet : public QWidget
{
    Q_OBJECT
public:
    /** Reads `bytes` (a PDF when `isPdf`) for the repo's company. */
    GlassSheet(data::Repo &repo, QByteArray bytes, bool isPdf, std::vector<engine::GlassRef> types,
               QWidget *parent = nullptr);
    /** Shows rows read before (a save that stopped part way) without reading again; without rows it
     *  shows the reading state until showFailure() or nothing. */
    GlassSheet(std::optional<std::vector<GlassEntry>> rows, std::vector<engine::GlassRef> types,
               QWidget *parent = nullptr);
    /** Shows the message of an error code, with "Cancel" alone. */
    void showFailure(const QString &code);

    const std::optional<std::vector<GlassEntry>> &rows() const { return m_rows; }
    const std::optional<QString> &error() const { return m_error; }
    /** Corrects the row at `index` in the glass dialog. */
    QCoro::Task<> edit(int index);
    void removeRow(int index);

signals:
    void accepted(const std::vector<GlassEntry> &rows);
    void cancelled();

private:
    void build();
    QCoro::Task<> read(data::Repo &repo, QByteArray bytes, bool isPdf);
    void refresh();
    QWidget *sheetRow(const l10n::S &s, std::size_t i);

    std::vector<engine::GlassRef> m_types;
    std::optional<std::vector<GlassEntry>> m_rows;
    std::optional<QString> m_error;

    ReadingMessage *m_message = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
    shared::MLabel *m_hint = nullptr;
    shared::MLabel *m_total = nullptr;
    shared::MLabel *m_totalLabel = nullptr;
    shared::MButton *m_cancel = nullptr;
    shared::MButton *m_add = nullptr;
};

/** Picks a photo or PDF of a glass list and shows it read in the dialog "Glass from the sheet"; the
 *  rows the user accepted, or nothing (nothing picked, an empty file, the dialog cancelled). */
QCoro::Task<std::optional<std::vector<GlassEntry>>> importGlassSheet(QWidget *context, data::Repo &repo,
                                                                     std::vector<engine::GlassRef> types);

/** The dialog again on rows read before, without reading; the rows accepted, or nothing. */
QCoro::Task<std::optional<std::vector<GlassEntry>>>
showGlassSheet(QWidget *context, std::vector<GlassEntry> rows, std::vector<engine::GlassRef> types);

/** The amount of one row: width × height / 1,000,000 × pieces × price per m², to the cent. */
double glassRowAmount(const GlassEntry &row);

} // namespace mirovel::features::quotes
