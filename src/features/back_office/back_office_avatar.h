#pragma once

#include "shared/m_table.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace mirovel::features::back_office {

/** A person's or company's initials in a rounded square of one of seven colours, picked by a stable
 *  hash of the text: the letters of the first two parts of the text split at blanks, "@", ".", "_"
 *  and "-", or "?" when there is none. */
class AdminAvatar : public QWidget
{
    Q_OBJECT
public:
    AdminAvatar(const QString &text, int size, QWidget *parent = nullptr);
    /** Letters and colour already picked (a table cell's badge). */
    AdminAvatar(QString letters, QColor color, int size, QWidget *parent = nullptr);

    QString letters() const { return m_letters; }
    QColor color() const { return m_color; }
    /** The letters and colour a text gets. */
    static QString lettersOf(const QString &text);
    static QColor colorOf(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_letters;
    QColor m_color;
};

/** A person as a list shows them: the avatar of the name (or, without one, of the address), the
 *  name over the address, and "pa konfirmuar" in the danger colour for an unconfirmed address. */
shared::MCell adminWho(const QString &name, const QString &email, bool confirmed);

} // namespace mirovel::features::back_office
