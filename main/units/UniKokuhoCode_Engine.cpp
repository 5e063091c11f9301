/*
 * Searches the tables a revision hands in by code and copies the first match to out, which is
 * reset when nothing matches so that no earlier row lingers in it.
 */
#include "UniKokuhoCode_Engine.h"

namespace UniKokuhoCode_Engine {

bool GetKyotakuInfo(std::span<const TKyotakuInfo> contents,
                    std::span<const TKyotakuInfo> additions, int code, int driving,
                    TKyotakuInfo& out)
{
    if (const TKyotakuInfo* r = FindByCode(contents, code)) {
        out = *r;
        // Only the caller's copy gets the mark; the table row stays as it is.
        if (driving == 1)
            out.Name += QStringLiteral("【運転】");
        return true;
    }
    if (const TKyotakuInfo* a = FindByCode(additions, code)) {
        out = *a;
        return true;
    }
    out = TKyotakuInfo{};
    return false;
}

bool GetKokuhoCode(std::span<const TKokuhoCode> table, int code, TKokuhoCode& out)
{
    if (const TKokuhoCode* r = FindByCode(table, code)) {
        out = *r;
        return true;
    }
    out = TKokuhoCode{};
    return false;
}

} // namespace UniKokuhoCode_Engine
