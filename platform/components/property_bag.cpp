/*
 * Holds the properties of a form's controls in memory and converts them to and from a JSON file.
 * Loading turns each member of the "controls" object into one bag, and saving walks the bags the
 * other way. Both pass every value through a pair of helpers that wrap byte arrays, for which JSON
 * has no type.
 */
#include "components/property_bag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tv
{

namespace
{

const QString kControls = QStringLiteral("controls");
const QString kBase64 = QStringLiteral("base64");

// The two bytes "Hi" become {"base64": "SGk="}.
QJsonValue toJson(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return QJsonObject{{kBase64, QString::fromLatin1(value.toByteArray().toBase64())}};
    return QJsonValue::fromVariant(value);
}

QVariant fromJson(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // Only an object with this single text member is read as bytes; any other object becomes a
        // map.
        if (object.size() == 1 && object.value(kBase64).isString())
            return QByteArray::fromBase64(object.value(kBase64).toString().toLatin1());
    }
    return value.toVariant();
}

void fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

QVariant PropertyBag::read(const QString& key, const QVariant& defaultValue) const
{
    return m_values.value(key, defaultValue);
}

void PropertyBag::write(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    // With a default of 100, writing 100 removes the key and writing 120 stores it. The reader has
    // to pass the same default to get 100 back. When no default is given, writing an invalid
    // QVariant removes the key.
    if (value == defaultValue)
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

bool FormData::load(const QString& path, QString* error)
{
    // Cleared before anything can fail, so a failed load leaves an empty form rather than the
    // previous one.
    m_bags.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // Valid JSON with an array at the top is refused too.
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        fail(error, QStringLiteral("%1: not valid form data (%2)").arg(path, parse.errorString()));
        return false;
    }
    // A missing "controls" member, or one that is not an object, gives an empty form and still
    // succeeds.
    const QJsonObject controls = document.object().value(kControls).toObject();
    for (auto control = controls.begin(); control != controls.end(); ++control) {
        QVariantMap values;
        const QJsonObject properties = control.value().toObject();
        for (auto property = properties.begin(); property != properties.end(); ++property)
            values.insert(property.key(), fromJson(property.value()));
        m_bags.insert(control.key(), PropertyBag(values));
    }
    return true;
}

bool FormData::save(const QString& path, QString* error) const
{
    QJsonObject controls;
    for (auto bag = m_bags.begin(); bag != m_bags.end(); ++bag) {
        QJsonObject properties;
        const QVariantMap& values = bag.value().values();
        for (auto value = values.begin(); value != values.end(); ++value)
            properties.insert(value.key(), toJson(value.value()));
        // A control with an empty bag is written as {}, so has() still finds it after loading.
        controls.insert(bag.key(), properties);
    }
    // QSaveFile does not create folders, and its temporary file needs the target's folder to
    // exist.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(error, QStringLiteral("%1: cannot create its folder").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false.
    file.write(QJsonDocument(QJsonObject{{kControls, controls}}).toJson());
    if (!file.commit()) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace tv
