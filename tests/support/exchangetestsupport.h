#pragma once

#include "dialogs/dialogs.h"
#include "exchange/conversionlibrary.h"

#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tv::test
{

// Answers every box as scripted and notes whether the hourglass was up while
// each message was shown. `whileShown` runs while a box is open, as a person
// might act on the handheld meanwhile.
class WatchingDialogs : public tv::ScriptedDialogs
{
public:
    Answer message(const Message& m) override;

    std::vector<bool> hourglassWhileShown;
    std::function<void(const Message&)> whileShown;
};

// Stands in for the conversion library: records every call, then fails to
// bind when bindError is set, or returns the forced result. Without a forced
// result it passes the call on to the real library when built to pass
// through, and otherwise returns 0.
class RecordingConversionLibrary : public tv::exchange::ConversionLibrary
{
public:
    struct Call {
        Function function;
        QString desktopFile, tableList, deviceFile;
        std::int32_t sync, overwrite;
    };

    explicit RecordingConversionLibrary(bool passThrough = false);
    ~RecordingConversionLibrary() override;

    std::int32_t call(Function function, const char* desktopFile, const char* tableList,
                      std::int32_t sync, std::int32_t overwrite, const char* deviceFile) override;

    // The functions called so far, in order.
    std::vector<Function> functions() const;

    std::optional<std::int32_t> result;
    QString bindError;
    std::vector<Call> calls;

private:
    std::unique_ptr<tv::exchange::AdofiltrLibrary> m_real;
};

// The rows of a select on a database file, each as its columns' values.
std::vector<QVariantList> queryRows(const QString& path, const QString& select,
                                    const QVariantList& values = {});

} // namespace tv::test
