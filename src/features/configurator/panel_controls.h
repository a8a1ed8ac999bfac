#pragma once

#include "engine/design.h"
#include "theme/colors.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace mirovel::shared {
class MLabel;
class MSwitch;
} // namespace mirovel::shared

namespace mirovel::features::configurator {

// The small controls of the configurator's side panel and field menu. None holds a choice of its own:
// each shows what it is given and reports a tap through the function it was given.

/** The row of product-kind chips: window, (balcony door while it is the kind), door, sliding, fixed,
 *  roller shutter. A tap reports the chip's kind, the current one included. Object names:
 *  `kindPicker`, and `kind_<kind>` for each chip. */
class KindPicker : public QWidget
{
    Q_OBJECT
public:
    explicit KindPicker(QWidget *parent = nullptr);

    void setKind(const QString &kind);
    const QString &kind() const { return m_kind; }
    void setOnChosen(std::function<void(const QString &)> onChosen) { m_onChosen = std::move(onChosen); }

private:
    void setTexts();

    QString m_kind;
    std::function<void(const QString &)> m_onChosen;
    std::vector<QAbstractButton *> m_chips;
};

/** A drop-down of texts with a floating label, an optional colour swatch per item and a chevron. The
 *  short form gives every menu item 48 px and at most two lines; the long form lets an item take up to
 *  four lines of the small body style, and the closed field shows the text alone. The menu (at most
 *  420 px high, scrolling) is made when it first opens. Reports a choice with `activated`. */
class SelectBox : public QWidget
{
    Q_OBJECT
public:
    explicit SelectBox(bool longItems = false, QWidget *parent = nullptr);

    bool longItems() const { return m_longItems; }
    const QString &label() const { return m_label; }
    void setLabel(const QString &label);
    /** Replaces the items; an invalid colour is no swatch. An empty list disables the field. */
    void setEntries(const QStringList &texts, const QList<QColor> &swatches = {});
    /** Shows the item at `index` (none for -1) without reporting a choice. */
    void setCurrent(int index);
    int currentIndex() const { return m_current; }
    QString currentText() const { return itemText(m_current); }
    QString itemText(int index) const;
    int count() const { return int(m_texts.size()); }
    /** The texts of the items, in order. */
    QStringList entries() const { return m_texts; }
    /** The swatch of an item; invalid without one. */
    QColor swatch(int index) const;
    /** Opens the menu below the field (above it when there is no room). */
    void showPopup();
    /** The open menu, or null. */
    QWidget *popup() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /** An item was chosen in the menu, the current one included. */
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_longItems;
    QString m_label;
    QStringList m_texts;
    QList<QColor> m_swatches;
    int m_current = -1;
    QPointer<QWidget> m_popup;
};

/** A `SelectBox` over values of type T: the panel hands it the items and the text (and swatch) of each,
 *  says which one is the value, and hears of the item chosen. */
template <typename T> class Select : public SelectBox
{
public:
    explicit Select(bool longItems = false, QWidget *parent = nullptr) : SelectBox(longItems, parent)
    {
        connect(this, &SelectBox::activated, this, [this](int index) {
            if (index < 0 || index >= int(m_items.size()) || !m_onChosen)
                return;
            // Copies: the choice may give this select new items before the call returns.
            const T item = m_items[std::size_t(index)];
            const auto chosen = m_onChosen;
            chosen(item);
        });
    }

    void setItems(std::vector<T> items, const std::function<QString(const T &)> &text,
                  const std::function<QColor(const T &)> &swatch = {})
    {
        QStringList texts;
        QList<QColor> swatches;
        for (const T &item : items) {
            texts << text(item);
            if (swatch)
                swatches << swatch(item);
        }
        m_items = std::move(items);
        setEntries(texts, swatches);
    }
    /** Shows the first item that `isValue` accepts, none when there is none. */
    void setValue(const std::function<bool(const T &)> &isValue)
    {
        int found = -1;
        for (std::size_t i = 0; i < m_items.size() && found < 0; ++i)
            if (isValue(m_items[i]))
                found = int(i);
        setCurrent(found);
    }
    void setOnChosen(std::function<void(const T &)> onChosen) { m_onChosen = std::move(onChosen); }
    const std::vector<T> &items() const { return m_items; }

private:
    std::vector<T> m_items;
    std::function<void(const T &)> m_onChosen;
};

/** A label in the body style taking the free width, and a switch showing the value. The switch is
 *  named `<objectName>Switch`. */
class Toggle : public QWidget
{
    Q_OBJECT
public:
    explicit Toggle(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    void setValue(bool value);
    bool value() const;
    void setOnChanged(std::function<void(bool)> onChanged) { m_onChanged = std::move(onChanged); }
    shared::MSwitch *toggleSwitch() const { return m_switch; }

private:
    shared::MLabel *m_label;
    shared::MSwitch *m_switch;
    std::function<void(bool)> m_onChanged;
};

/** The glyphs of the structure tools. */
enum class ToolIcon { cols2, cols3, rows2, top, merge };

/** Paints a tool glyph: a 26 × 22 outline centred in `area` with the tool's mark in it. */
void paintToolIcon(QPainter &painter, const QRectF &area, ToolIcon icon, const theme::MColors &colors);
/** Paints an opening glyph: a 24 × 32 sash outline centred in `area` with the opening's symbol. */
void paintOpeningIcon(QPainter &painter, const QRectF &area, engine::Opening opening,
                      const theme::MColors &colors);

/** A 52 × 44 structure tool. Without an action it stays hoverable for its tooltip, ignores taps and
 *  draws its glyph at 35 %. */
class Tool : public QAbstractButton
{
    Q_OBJECT
public:
    Tool(ToolIcon icon, QWidget *parent = nullptr);

    ToolIcon icon() const { return m_icon; }
    void setAction(std::function<void()> action);
    bool isActive() const { return static_cast<bool>(m_action); }

    QSize sizeHint() const override { return {52, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToolIcon m_icon;
    std::function<void()> m_action;
};

class LookTransition;

/** A 44 × 52 button drawn as an opening's symbol; the selected one is filled with the soft accent and
 *  ringed with the accent. */
class OpeningButton : public QAbstractButton
{
    Q_OBJECT
public:
    OpeningButton(engine::Opening opening, QWidget *parent = nullptr);
    ~OpeningButton() override;

    engine::Opening opening() const { return m_opening; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    QSize sizeHint() const override { return {44, 52}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    engine::Opening m_opening;
    bool m_selected = false;
    std::function<void()> m_action;
    std::unique_ptr<LookTransition> m_look;
};

} // namespace mirovel::features::configurator
