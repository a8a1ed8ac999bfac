#pragma once

#include "data/quote_item.h"
#include "data/repo.h"
#include "engine/pricing.h"
#include "features/quotes/position_row.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QVBoxLayout;

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

/** One glass line as the glass dialog and the glass list import describe it. */
struct GlassEntry
{
    /** The catalogue glass type; "" when none matched. */
    QString glassId;
    /** The name shown and stored: the type's, else the one read or kept. */
    QString name;
    /** One pane, in whole millimetres. */
    double widthMm = 0;
    double heightMm = 0;
    /** Euro per m², as typed (not rounded). */
    double priceM2 = 0;
    /** Euro per m² of the chosen type; none without a type or without costs. */
    std::optional<double> costM2;
    int pieces = 1;
    /** Closed with "Save and add another". */
    bool another = false;

    bool operator==(const GlassEntry &) const = default;
};

/** What storing `entry` as a glass line sends, without its quote and position. */
data::Repo::GlassInput glassInput(const GlassEntry &entry);

/** A typed decimal: blanks dropped; with a comma, points are thousands separators and the comma the
 *  decimal point ("1.234,5" is 1234.5, "12.5" is 12.5). None when unreadable or below zero. */
std::optional<double> readDecimal(const QString &text);

/** The glass types of a catalogue as the glass dialog offers them: favourites first, each group in
 *  catalogue order. */
std::vector<engine::GlassRef> glassChoices(const std::vector<engine::GlassRef> &glass);

/** The body of the glass dialog: the type, width and height in centimetres, pieces and the price
 *  per m², with the area and amount that follow the typing, and its own buttons. It adds a line
 *  (nothing given), corrects an imported one (`draft`) or edits a stored glass position (`item`).
 *  Without glass types a new line only shows where to add them. Object names: glassForm,
 *  glassNoTypes, glassType, glassWidth, glassHeight, glassPieces, glassPrice, glassSummary,
 *  glassAmount, glassCancel, glassAnother, glassSave. */
class GlassForm : public QWidget
{
    Q_OBJECT
public:
    GlassForm(std::vector<engine::GlassRef> types, std::optional<GlassEntry> draft,
              std::optional<data::QuoteItem> item, std::optional<QString> lastGlassId,
              QWidget *parent = nullptr);

    /** The line the form describes now, or none while it is incomplete or out of range (sizes above
     *  0 and at most 1000 cm, at least one piece, a price not below 0, a name). */
    std::optional<GlassEntry> entry(bool another = false) const;
    /** Chooses the type at `index` of the offered types, as the drop-down does. */
    void chooseType(int index);

signals:
    /** Closed with a line. */
    void saved(const GlassEntry &entry);
    void cancelled();

private:
    /** What the fields show first: the stored line's, the imported one's, or for a new line one
     *  piece at the price of the last type used (else the first). */
    struct StartValues
    {
        QString width;
        QString height;
        QString pieces = QStringLiteral("1");
        QString price;
    };

    /** The starting values; chooses the starting type. */
    StartValues startValues(const std::optional<QString> &lastGlassId);
    shared::MLabel *caption(const QString &text);
    void buildType(QVBoxLayout *column);
    QLineEdit *addField(QGridLayout *grid, const char *name, const QString &label, const QString &text,
                        const QString &suffix, bool whole, int row, int col);
    void buildSummary(QVBoxLayout *column);
    void buildButtons(QVBoxLayout *column);
    void save(bool another);
    void refresh();
    const engine::GlassRef *type() const;

    std::vector<engine::GlassRef> m_types;
    std::optional<GlassEntry> m_draft;
    std::optional<data::QuoteItem> m_item;
    std::optional<QString> m_typeId;

    QComboBox *m_type = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_pieces = nullptr;
    QLineEdit *m_price = nullptr;
    shared::MLabel *m_summary = nullptr;
    shared::MLabel *m_amount = nullptr;
    shared::MButton *m_another = nullptr;
    shared::MButton *m_save = nullptr;
};

/** Shows the glass form in the standard dialog ("Add glass", or "Edit glass" for `item`); ends with
 *  the line it was closed with, or nothing when cancelled or dismissed. */
QCoro::Task<std::optional<GlassEntry>> showGlassDialog(QWidget *context, std::vector<engine::GlassRef> types,
                                                       std::optional<GlassEntry> draft = std::nullopt,
                                                       std::optional<data::QuoteItem> item = std::nullopt,
                                                       std::optional<QString> lastGlassId = std::nullopt);

/** The dialog's title for a new line or a stored one. */
QString glassDialogTitle(bool editing);

/** One glass-only position of the quote editor: label, name, size in centimetres, pieces, area,
 *  price per m² and amount, and the menu "Edit", "Duplicate", "Delete". Narrow, pieces, area and
 *  amount go under the name. Object names: positionRow_<id>, glassName, glassSize, glassPieces,
 *  glassArea, glassPrice, glassTotal, glassFigures (narrow), rowMenu with the actions edit, dup, del. */
class GlassRow : public PositionRowFrame
{
    Q_OBJECT
public:
    GlassRow(const data::QuoteItem &item, bool last, bool readOnly, bool compact, QWidget *parent = nullptr);

    /** The area and price of a glass position as figures that multiply out to its stored amount:
     *  "0,3327 m² × 45,50 €/m² = 15,14 €", never a rounded piece price times the pieces. */
    static QString figures(const data::QuoteItem &item);
};

} // namespace mirovel::features::quotes
