#include "wallpaper/latebound.h"

#include "wallpaper/arith16.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QWidget>
#include <array>

namespace vorn::late
{

std::optional<QVariant> get(const QObject* target, const char* name)
{
    if (!target)
        return std::nullopt;
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index >= 0) {
        const QMetaProperty property = meta->property(index);
        if (!property.isReadable())
            return std::nullopt;
        QVariant value = property.read(target);
        if (!value.isValid())
            return std::nullopt;
        return value;
    }
    if (target->dynamicPropertyNames().contains(QByteArray(name)))
        return target->property(name);
    return std::nullopt;
}

bool set(QObject* target, const char* name, const QVariant& value)
{
    if (!target)
        return false;
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index >= 0) {
        const QMetaProperty property = meta->property(index);
        return property.isWritable() && property.write(target, value);
    }
    if (target->dynamicPropertyNames().contains(QByteArray(name))) {
        target->setProperty(name, value);
        return true;
    }
    return false;
}

Method::Method(QObject* target, const char* name, int argumentCount) : m_target(target)
{
    if (!target)
        return;
    const QMetaObject* meta = target->metaObject();
    const QByteArray wanted(name);
    // From the most derived class down, so a subclass's method wins over its base's.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.name() != wanted ||
            method.parameterCount() != argumentCount)
            continue;
        if (method.methodType() == QMetaMethod::Method ||
            method.methodType() == QMetaMethod::Slot) {
            m_method = method;
            return;
        }
    }
}

bool Method::call(const QVariantList& arguments, QVariant* result) const
{
    if (!m_method.isValid() || arguments.size() != m_method.parameterCount() ||
        arguments.size() > 10)
        return false;

    // Each argument converted to the declared type; a QVariant parameter takes it as it is.
    std::array<QVariant, 10> converted;
    std::array<QGenericArgument, 10> generic;
    for (int i = 0; i < arguments.size(); ++i) {
        const QMetaType type = m_method.parameterMetaType(i);
        if (type.id() == QMetaType::QVariant) {
            converted[i] = arguments[i];
            generic[i] = QGenericArgument("QVariant", &converted[i]);
            continue;
        }
        converted[i] = arguments[i];
        if (converted[i].metaType() != type && !converted[i].convert(type))
            return false;
        generic[i] = QGenericArgument(type.name(), converted[i].constData());
    }

    const QMetaType returnType = m_method.returnMetaType();
    QVariant returned;
    QGenericReturnArgument returnArgument;
    if (returnType.id() == QMetaType::QVariant) {
        returnArgument = QGenericReturnArgument("QVariant", &returned);
    } else if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        returned = QVariant(returnType);
        returnArgument = QGenericReturnArgument(returnType.name(), returned.data());
    }

    const bool invoked = m_method.invoke(m_target, Qt::DirectConnection, returnArgument, generic[0],
                                         generic[1], generic[2], generic[3], generic[4], generic[5],
                                         generic[6], generic[7], generic[8], generic[9]);
    if (!invoked)
        return false;
    if (result)
        *result = returned;
    // A method that answers with a Boolean tells whether it did its work.
    if (returnType.id() == QMetaType::Bool)
        return returned.toBool();
    return true;
}

bool call(QObject* target, const char* name, const QVariantList& arguments, QVariant* result)
{
    return Method(target, name, int(arguments.size())).call(arguments, result);
}

std::optional<QString> targetSection(const QObject* target)
{
    const auto name = get(target, "Name");
    if (!name)
        return std::nullopt;
    std::optional<int> index;
    if (const auto value = get(target, "Index")) {
        bool ok = false;
        const int number = value->toInt(&ok);
        if (ok)
            index = number;
    }
    return sectionName(name->toString(), index);
}

} // namespace vorn::late

QWidget* vorn::widgetOf(QObject* frm)
{
    if (auto* widget = qobject_cast<QWidget*>(frm))
        return widget;
    return frm ? qobject_cast<QWidget*>(frm->parent()) : nullptr;
}
