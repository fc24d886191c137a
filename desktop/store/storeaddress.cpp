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
#include <algorithm>

namespace tv::store
{

namespace
{

const QString kPrefixLong = QStringLiteral("postgresql://");
const QString kPrefixShort = QStringLiteral("postgres://");

// Applied to a part only after it has been cut out, so an encoded delimiter does not split the
// address: the user part "a%40b" becomes "a@b".
QString decoded(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// Writes `port` only on success, so a refused text leaves the earlier value. Empty text, 0 and
// 65536 are all refused.
bool readPort(const QString& text, int& port)
{
    bool ok = false;
    const int p = text.toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    port = p;
    return true;
}

bool passedThrough(const QString& key)
{
    return passedThroughSettings().contains(key);
}

const QString kHoldsPassword = QStringLiteral(
    "it holds a password; keep passwords in ~/.pgpass or PGPASSWORD, never in the store address");

bool isPasswordKey(const QString& rawKey);

// Whether the '@' at `at` stands in the value of a setting other than the
// password (application_name=Front@desk), the address read as libpq reads
// it: its user part ends at the first '@' before any '/'.
bool inSettingValue(const QString& address, qsizetype start, qsizetype at)
{
    static const QStringList kAddressKeys{QStringLiteral("host"), QStringLiteral("port"),
                                          QStringLiteral("user"), QStringLiteral("dbname")};
    const qsizetype stop = address.indexOf(QRegularExpression(QStringLiteral("[@/]")), start);
    const qsizetype hostFrom = stop >= 0 && address.at(stop) == QLatin1Char('@') ? stop + 1 : start;
    const qsizetype query = address.indexOf(QLatin1Char('?'), hostFrom);
    if (query < 0 || at < query)
        return false;
    const qsizetype pairStart = qMax(query, address.lastIndexOf(QLatin1Char('&'), at)) + 1;
    const qsizetype eq = address.indexOf(QLatin1Char('='), pairStart);
    if (eq < 0 || eq > at)
        return false;
    const QString key = decoded(address.mid(pairStart, eq - pairStart));
    return !isPasswordKey(key) && (passedThrough(key) || kAddressKeys.contains(key));
}

// Where the user part (user:password) of an address ends: the '@' after it,
// or -1. A password may hold '/', '?' and '@' unencoded: the user part ends
// at the last '@' whose host part after it reads as one (no '=' or '&') and
// that is not in a setting's value.
qsizetype userPartEnd(const QString& address, qsizetype start)
{
    for (qsizetype at = address.lastIndexOf(QLatin1Char('@')); at >= start;
         at = at > 0 ? address.lastIndexOf(QLatin1Char('@'), at - 1) : -1) {
        if (inSettingValue(address, start, at))
            continue;
        qsizetype hostEnd = address.indexOf(QRegularExpression(QStringLiteral("[/?]")), at + 1);
        if (hostEnd < 0)
            hostEnd = address.size();
        const QStringView host = QStringView(address).mid(at + 1, hostEnd - at - 1);
        if (!host.contains(QLatin1Char('=')) && !host.contains(QLatin1Char('&')))
            return at;
    }
    return -1;
}

QString masked(const QString& address, bool anyMention);

// Whether a setting's key, decoded, names a password.
bool isPasswordKey(const QString& rawKey)
{
    return decoded(rawKey).trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// A value as libpq's key=value text takes it: quoted when it holds a space,
// a quote or a backslash, those two escaped.
QString connectionValue(QString value)
{
    if (!value.isEmpty() && !value.contains(QRegularExpression(QStringLiteral("[\\s'\\\\]"))))
        return value;
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Several ports, one a host: each a number from 1 to 65535 or empty.
bool readPorts(const QString& text, int& port, QString& ports, QString* bad)
{
    const QStringList list = text.split(QLatin1Char(','));
    QStringList kept;
    for (const QString& p : list) {
        int n = -1;
        if (!p.isEmpty() && !readPort(p, n)) {
            *bad = p;
            return false;
        }
        kept << (p.isEmpty() ? QString() : QString::number(n));
    }
    if (kept.size() == 1) {
        port = kept.front().isEmpty() ? -1 : kept.front().toInt();
        ports.clear();
    } else {
        port = -1;
        ports = kept.join(QLatin1Char(','));
    }
    return true;
}

} // namespace

const QStringList& passedThroughSettings()
{
    // The rest are refused, so that a typing error does not pass unnoticed.
    static const QStringList keys{
        QStringLiteral("sslmode"),          QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),          QStringLiteral("sslkey"),
        QStringLiteral("sslcrl"),           QStringLiteral("connect_timeout"),
        QStringLiteral("application_name"), QStringLiteral("target_session_attrs"),
        QStringLiteral("keepalives"),       QStringLiteral("keepalives_idle")};
    return keys;
}

// Looks at the scheme alone; a true result does not mean that the rest can be parsed.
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
    // A password is refused before anything else is read, so that no other
    // problem quotes a part of it: whatever the masking would hide.
    if (masked(url, false) != url)
        return fail(kHoldsPassword);
    QString rest = url.mid(url.startsWith(kPrefixLong, Qt::CaseInsensitive) ? kPrefixLong.size()
                                                                            : kPrefixShort.size());
    ServerAddress a;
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
        a.user = decoded(authority.left(at));
        authority = authority.mid(at + 1);
    }
    // Hosts, each with its port; an IPv6 address stands in brackets.
    QStringList hosts;
    QStringList ports;
    for (const QString& one : authority.split(QLatin1Char(','))) {
        QString hostPart = one;
        QString portPart;
        if (one.startsWith(QLatin1Char('['))) {
            const int close = one.indexOf(QLatin1Char(']'));
            if (close < 0)
                return fail(QStringLiteral("the host \"%1\" lacks its closing ']'").arg(one));
            hostPart = one.mid(1, close - 1);
            const QString after = one.mid(close + 1);
            if (!after.isEmpty()) {
                if (!after.startsWith(QLatin1Char(':')))
                    return fail(QStringLiteral("\"%1\" is not a host and port").arg(one));
                portPart = after.mid(1);
            }
        } else if (const int colon = one.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            hostPart = decoded(one.left(colon));
            portPart = one.mid(colon + 1);
        } else {
            hostPart = decoded(hostPart);
        }
        int port = -1;
        if (!portPart.isEmpty() && !readPort(portPart, port))
            return fail(
                QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(portPart));
        hosts << hostPart;
        ports << (port > 0 ? QString::number(port) : QString());
    }
    a.host = hosts.join(QLatin1Char(','));
    QString bad;
    readPorts(ports.join(QLatin1Char(',')), a.port, a.ports, &bad);
    if (hosts.size() > 1 && std::all_of(ports.begin(), ports.end(),
                                        [&](const QString& p) { return p == ports.front(); })) {
        // One port for every host.
        a.port = ports.front().isEmpty() ? -1 : ports.front().toInt();
        a.ports.clear();
    }

    QStringList options;
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString key = decoded(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decoded(pair.mid(eq + 1));
        if (key == QLatin1String("host")) {
            a.host = value;
        } else if (key == QLatin1String("port")) {
            if (!readPorts(value, a.port, a.ports, &bad))
                return fail(
                    QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(bad));
        } else if (key == QLatin1String("user")) {
            a.user = value;
        } else if (key == QLatin1String("dbname")) {
            a.database = value;
        } else if (passedThrough(key)) {
            // The driver splits its options at ';': a value holding one
            // would smuggle in another setting. Spaces and quotes are a
            // value's own, passed in libpq's quotes.
            if (value.contains(QLatin1Char(';')))
                return fail(
                    QStringLiteral("the value of %1 holds a ';', which would add a setting of its "
                                   "own")
                        .arg(key));
            options << key + QLatin1Char('=') + connectionValue(value);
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
    // The order here is the precedence. The names appear only in the error message.
    const Source sources[] = {
        {option, QStringLiteral("--store")},
        {environment, QStringLiteral("TICKVALE_STORE")},
        {settingsValue, QStringLiteral("the settings file's \"%1\" key").arg(kStoreKey)}};
    for (const Source& s : sources) {
        const QString value = s.value.trimmed();
        // An unset or blank source passes the choice on to the next one.
        if (value.isEmpty())
            continue;
        // Stays empty when the address is good. The first source with a value settles the matter:
        // a bad one throws and does not fall through to the next.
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
    // Reached when no source had a value; the file path is returned as given, unchecked.
    return storeFile;
}

QString storeLocation(const QString& option, const QString& settingsPath, const QString& storeFile)
{
    const QString fromSettings = profile::getPrivateProfileString(
        kLocationsSection, kStoreKey, QString(), std::numeric_limits<int>::max(), settingsPath);
    // An unset variable reads as an empty string, which the choice skips.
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

// Gives, for example, "database calls on db:5433". An address that cannot be parsed is shown
// masked instead of raising an error.
QString storeDescription(const QString& location)
{
    if (!isServerAddress(location))
        return QDir::toNativeSeparators(location);
    const auto a = parseServerAddress(location, nullptr);
    if (!a)
        return maskedAddress(location);
    QString host = a->host;
    // An empty host or a socket folder is shown as the local machine.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("this computer");
    if (a->port > 0)
        host += QStringLiteral(":%1").arg(a->port);
    // An address without a database falls back to the user name, as libpq does; with neither, the
    // text names only the host.
    const QString database = a->database.isEmpty() ? a->user : a->database;
    return database.isEmpty() ? QStringLiteral("shared store on %1").arg(host)
                              : QStringLiteral("database %1 on %2").arg(database, host);
}

namespace
{

// The address with its password masked; `anyMention`: a setting whose value
// names a password too.
QString masked(const QString& address, bool anyMention)
{
    static const QString kMask = QStringLiteral("****");
    QString out = address;
    const qsizetype schemeEnd = out.indexOf(QLatin1String("://"));
    qsizetype settingsFrom = 0;
    if (schemeEnd >= 0) {
        // user:password@ after the scheme.
        const qsizetype start = schemeEnd + 3;
        const qsizetype at = userPartEnd(out, start);
        if (at >= start) {
            const qsizetype colon = out.indexOf(QLatin1Char(':'), start);
            if (colon >= 0 && colon < at) {
                out.replace(colon + 1, at - colon - 1, kMask);
                settingsFrom = colon + 1 + kMask.size();
            } else {
                settingsFrom = at;
            }
        } else {
            settingsFrom = start;
        }
    }
    // password=... among the settings, its key spelt in any way libpq reads.
    const qsizetype query = out.indexOf(QLatin1Char('?'), settingsFrom);
    if (query < 0)
        return out;
    // A pair that names a password anywhere once decoded (a key smuggled
    // into another's value too) has its value masked, and so has what
    // follows it up to the next setting: the password's own '&'.
    QStringList pairs;
    bool inPassword = false;
    for (const QString& pair : out.mid(query + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (inPassword && eq < 0)
            continue;
        inPassword =
            isPasswordKey(eq < 0 ? pair : pair.left(eq)) ||
            (anyMention && decoded(pair).contains(QLatin1String("password"), Qt::CaseInsensitive));
        pairs << (inPassword ? (eq < 0 ? pair : pair.left(eq)) + QLatin1Char('=') + kMask : pair);
    }
    return out.left(query + 1) + pairs.join(QLatin1Char('&'));
}

} // namespace

QString maskedAddress(const QString& address)
{
    return masked(address, true);
}

} // namespace tv::store
