#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tv
{

// The saved properties of one control on a form: key/value pairs, a value equal to its
// default being left out.
class PropertyBag
{
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    // The saved value, or defaultValue when the key was left out.
    QVariant read(const QString& key, const QVariant& defaultValue = {}) const;
    // Saves a value; one equal to defaultValue is left out (and any earlier value removed).
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue = {});

    const QVariantMap& values() const { return m_values; }
    bool contains(const QString& key) const { return m_values.contains(key); }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool operator==(const PropertyBag& other) const { return m_values == other.m_values; }

private:
    QVariantMap m_values;
};

// The saved data of one form: a property bag per control, kept as a small JSON file
// {"controls": {"<name>": {"<key>": value, ...}}}. Texts, numbers and Booleans are stored as
// they are; bytes (pictures) as {"base64": "..."}.
class FormData
{
public:
    // A missing file is an empty form and no failure.
    bool load(const QString& path, QString* error = nullptr);
    // Written atomically: a failed save leaves the previous file.
    bool save(const QString& path, QString* error = nullptr) const;

    bool has(const QString& control) const { return m_bags.contains(control); }
    PropertyBag bag(const QString& control) const { return m_bags.value(control); }
    void setBag(const QString& control, const PropertyBag& bag) { m_bags.insert(control, bag); }

private:
    QMap<QString, PropertyBag> m_bags;
};

} // namespace tv
