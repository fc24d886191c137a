#include "store/storeaddress.h"

#include "profile/profile.h"
#include "store/datafiles.h"
#include "store/filelocations.h"
#include "store/schema.h"
#include "store/storeerror.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace tv::store
{

namespace
{

const QString kPrefixLong = QStringLiteral("postgresql://");
const QString kPrefixShort = QStringLiteral("postgres://");

QString decoded(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

bool readPort(const QString& text, int& port)
{
    bool ok = false;
    const int p = text.toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    port = p;
    return true;
}

// libpq settings an address may carry besides the four parts; the rest are
// refused, so that a typing error does not pass unnoticed.
bool passedThrough(const QString& key)
{
    static const QStringList keys{QStringLiteral("sslmode"),
                                  QStringLiteral("sslrootcert"),
                                  QStringLiteral("sslcert"),
                                  QStringLiteral("sslkey"),
                                  QStringLiteral("connect_timeout"),
                                  QStringLiteral("application_name"),
                                  QStringLiteral("target_session_attrs")};
    return keys.contains(key);
}

} // namespace

bool isServerAddress(const QString& location)
{
    return location.startsWith(kPrefixLong, Qt::CaseInsensitive) ||
           location.startsWith(kPrefixShort, Qt::CaseInsensitive);
}

std::optional<ServerAddress> parseServerAddress(const QString& url, QString* problem)
{
    const auto fail = [&](const QString& why) -> std::optional<ServerAddress> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!isServerAddress(url))
        return fail(QStringLiteral("it does not start with postgresql://"));
    QString rest = url.mid(url.startsWith(kPrefixLong, Qt::CaseInsensitive) ? kPrefixLong.size()
                                                                            : kPrefixShort.size());
    ServerAddress a;
    // A password is refused before anything else is read, so that no other
    // problem quotes a part of it.
    if (const QString beforeQuery = rest.left(rest.indexOf(QLatin1Char('?')));
        beforeQuery.left(qMax(0, int(beforeQuery.lastIndexOf(QLatin1Char('@')))))
            .contains(QLatin1Char(':')))
        return fail(QStringLiteral("it holds a password; keep passwords in ~/.pgpass or "
                                   "PGPASSWORD, never in the store address"));

    QString query;
    if (const int q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString authority = rest;
    if (const int slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
        authority = rest.left(slash);
        a.database = decoded(rest.mid(slash + 1));
        if (a.database.contains(QLatin1Char('/')))
            return fail(QStringLiteral("the database name \"%1\" holds a '/'").arg(a.database));
    }
    if (const int at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        if (userInfo.contains(QLatin1Char(':')))
            return fail(QStringLiteral("it holds a password; keep passwords in ~/.pgpass or "
                                       "PGPASSWORD, never in the store address"));
        a.user = decoded(userInfo);
    }
    // Host and port; an IPv6 address stands in brackets.
    QString hostPart = authority;
    QString portPart;
    if (authority.startsWith(QLatin1Char('['))) {
        const int close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return fail(QStringLiteral("the host \"%1\" lacks its closing ']'").arg(authority));
        hostPart = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return fail(QStringLiteral("\"%1\" is not a host and port").arg(authority));
            portPart = after.mid(1);
        }
    } else if (const int colon = authority.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        hostPart = authority.left(colon);
        portPart = authority.mid(colon + 1);
    } else {
        hostPart = decoded(hostPart);
    }
    a.host = hostPart;
    if (!portPart.isEmpty() && !readPort(portPart, a.port))
        return fail(
            QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(portPart));

    QStringList options;
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString key = decoded(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decoded(pair.mid(eq + 1));
        if (key == QLatin1String("host")) {
            a.host = value;
        } else if (key == QLatin1String("port")) {
            if (!readPort(value, a.port))
                return fail(
                    QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(value));
        } else if (key == QLatin1String("user")) {
            a.user = value;
        } else if (key == QLatin1String("dbname")) {
            a.database = value;
        } else if (key == QLatin1String("password")) {
            return fail(QStringLiteral("it holds a password; keep passwords in ~/.pgpass or "
                                       "PGPASSWORD, never in the store address"));
        } else if (passedThrough(key)) {
            // The driver splits its options at ';': a value holding one
            // would smuggle in another setting.
            if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('=')))
                return fail(QStringLiteral("the value of %1 holds ';' or '='").arg(key));
            options << key + QLatin1Char('=') + value;
        } else {
            return fail(QStringLiteral("the setting \"%1\" is not known").arg(key));
        }
    }
    a.options = options.join(QLatin1Char(';'));
    return a;
}

QString chooseStoreLocation(const QString& option, const QString& environment,
                            const QString& settingsValue, const QString& storeFile)
{
    struct Source {
        QString value;
        QString name;
    };
    const Source sources[] = {
        {option, QStringLiteral("--store")},
        {environment, QStringLiteral("TICKVALE_STORE")},
        {settingsValue, QStringLiteral("the settings file's \"%1\" key").arg(kStoreKey)}};
    for (const Source& s : sources) {
        const QString value = s.value.trimmed();
        if (value.isEmpty())
            continue;
        QString problem;
        if (!isServerAddress(value))
            problem = QStringLiteral("it does not start with postgresql://");
        else
            parseServerAddress(value, &problem);
        if (!problem.isEmpty())
            throw AddressError(
                QStringLiteral("The store address \"%1\" given by %2 cannot be used: %3.")
                    .arg(maskedAddress(value), s.name, problem));
        return value;
    }
    return storeFile;
}

QString storeLocation(const QString& option, const QString& settingsPath, const QString& storeFile)
{
    const QString fromSettings = profile::getPrivateProfileString(
        kLocationsSection, kStoreKey, QString(), std::numeric_limits<int>::max(), settingsPath);
    return chooseStoreLocation(option, qEnvironmentVariable("TICKVALE_STORE"), fromSettings,
                               storeFile);
}

QString profileLocation(const QString& folder)
{
    return existingSpelling(QDir(folder).filePath(kDesktopStoreFile));
}

QString displayLocation(const QString& location)
{
    return isServerAddress(location) ? maskedAddress(location) : QDir::toNativeSeparators(location);
}

QString storeDescription(const QString& location)
{
    if (!isServerAddress(location))
        return QDir::toNativeSeparators(location);
    const auto a = parseServerAddress(location, nullptr);
    if (!a)
        return maskedAddress(location);
    QString host = a->host;
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("this computer");
    if (a->port > 0)
        host += QStringLiteral(":%1").arg(a->port);
    const QString database = a->database.isEmpty() ? a->user : a->database;
    return database.isEmpty() ? QStringLiteral("shared store on %1").arg(host)
                              : QStringLiteral("database %1 on %2").arg(database, host);
}

QString maskedAddress(const QString& address)
{
    static const QString kMask = QStringLiteral("****");
    QString out = address;
    // user:password@ after the scheme.
    const int schemeEnd = out.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const int start = schemeEnd + 3;
        // A password may hold '/' and '@' unencoded: the user part ends at
        // the last '@' before the settings.
        const int query = out.indexOf(QLatin1Char('?'), start);
        const int end = query < 0 ? int(out.size()) : query;
        const int at = out.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at >= start) {
            const int colon = out.indexOf(QLatin1Char(':'), start);
            if (colon >= 0 && colon < at)
                out.replace(colon + 1, at - colon - 1, kMask);
        }
    }
    // password=... among the settings.
    static const QRegularExpression setting(QStringLiteral("([?&]password=)[^&]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    out.replace(setting, QStringLiteral("\\1") + kMask);
    return out;
}

} // namespace tv::store
