#pragma once

#include <QString>
#include <QValidator>

namespace mirovel::shared {

/** Keeps only the allowed characters of what is typed or pasted into an input, silently dropping the
 *  rest, so a number field never holds a letter. */
class CharFilter : public QValidator
{
    Q_OBJECT

public:
    CharFilter(QString allowed, QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;

private:
    QString m_allowed;
};

} // namespace mirovel::shared
