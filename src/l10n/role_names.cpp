#include "l10n/role_names.h"

#include "l10n/strings.h"

namespace mirovel::l10n {

namespace {

QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

const QStringList &roleKeys()
{
    static const QStringList list{QStringLiteral("owner"),  QStringLiteral("admin"),
                                  QStringLiteral("sales"),  QStringLiteral("production"),
                                  QStringLiteral("field"),  QStringLiteral("accountant"),
                                  QStringLiteral("partner")};
    return list;
}

QString roleLabel(const S &s, const QString &role)
{
    if (role == u"owner")
        return s.t(q(u"Pronar"), q(u"Owner"), q(u"Vlasnik"));
    if (role == u"admin")
        return s.t(q(u"Administrator"), q(u"Admin"), q(u"Administrator"));
    if (role == u"sales")
        return s.t(q(u"Shitje"), q(u"Sales"), q(u"Prodaja"));
    if (role == u"production")
        return s.t(q(u"Prodhim"), q(u"Production"), q(u"Proizvodnja"));
    if (role == u"field")
        return s.t(q(u"Terren"), q(u"Field"), q(u"Teren"));
    if (role == u"accountant")
        return s.t(q(u"Financa"), q(u"Accountant"), q(u"Finansije"));
    if (role == u"partner")
        return s.t(q(u"Partner (rishitës)"), q(u"Partner (reseller)"), q(u"Partner"));
    return QString();
}

} // namespace mirovel::l10n
