/*
 * Tests the bytes as EMF first, then WMF, and hands a view borrowing the caller's buffer to the
 * matching reader; bytes of neither kind give an empty result.
 */
#include "wallpaper/metafile.h"

#include "wallpaper/emf_reader.h"
#include "wallpaper/metafile_records.h"
#include "wallpaper/wmf_reader.h"

namespace vorn
{

using metafile::isEmf;
using metafile::isWmf;
using metafile::renderEmf;
using metafile::renderWmf;
using metafile::View;
using metafile::viewOf;

MetafileFormat metafileFormat(const QByteArray& bytes)
{
    const View file = viewOf(bytes);
    if (isEmf(file))
        return MetafileFormat::Emf;
    if (isWmf(file))
        return MetafileFormat::Wmf;
    return MetafileFormat::None;
}

DrawnMetafile drawMetafile(const QByteArray& bytes, double dotsPerInch, const DrawLimits& limits)
{
    const View file = viewOf(bytes);
    // The format test makes its own view, so an overrun marked there does not reach the reader's.
    switch (metafileFormat(bytes)) {
    case MetafileFormat::Emf:
        return renderEmf(file, dotsPerInch, limits);
    case MetafileFormat::Wmf:
        return renderWmf(file, dotsPerInch, limits);
    case MetafileFormat::None:
        break;
    }
    return {};
}

QImage renderMetafile(const QByteArray& bytes, double dotsPerInch)
{
    // The temporary limits last until the call returns, as a Budget keeping a reference to them
    // needs.
    return drawMetafile(bytes, dotsPerInch, DrawLimits{}).image;
}

} // namespace vorn
