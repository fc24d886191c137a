#include "tests/support/exchangetestsupport.h"

#include "store/connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tv::test
{

Dialogs::Answer WatchingDialogs::message(const Message& m)
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    hourglassWhileShown.push_back(cursor && cursor->shape() == Qt::WaitCursor);
    if (whileShown)
        whileShown(m);
    return ScriptedDialogs::message(m);
}

RecordingConversionLibrary::RecordingConversionLibrary(bool passThrough)
    : m_real(passThrough ? std::make_unique<tv::exchange::AdofiltrLibrary>() : nullptr)
{
}

RecordingConversionLibrary::~RecordingConversionLibrary() = default;

std::int32_t RecordingConversionLibrary::call(Function function, const char* desktopFile,
                                              const char* tableList, std::int32_t sync,
                                              std::int32_t overwrite, const char* deviceFile)
{
    calls.push_back({function, QString::fromLocal8Bit(desktopFile),
                     QString::fromLocal8Bit(tableList), QString::fromLocal8Bit(deviceFile), sync,
                     overwrite});
    if (!bindError.isEmpty())
        throw tv::exchange::ExchangeError(bindError);
    if (result)
        return *result;
    if (m_real)
        return m_real->call(function, desktopFile, tableList, sync, overwrite, deviceFile);
    return 0;
}

std::vector<RecordingConversionLibrary::Function> RecordingConversionLibrary::functions() const
{
    std::vector<Function> out;
    for (const Call& c : calls)
        out.push_back(c.function);
    return out;
}

std::vector<QVariantList> queryRows(const QString& path, const QString& select,
                                    const QVariantList& values)
{
    const tv::store::ScopedConnection c(path, tv::store::ScopedConnection::ReadOnly);
    QSqlQuery q = tv::store::execBound(c.db(), select, values, true);
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows.push_back(row);
    }
    return rows;
}

} // namespace tv::test
