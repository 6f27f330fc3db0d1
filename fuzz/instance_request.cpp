// Feeds arbitrary bytes to the decoders of the lines that travel over the
// single-instance socket: a request the running copy decodes and an outcome a
// command decodes. Whatever they accept must survive a new encoding unchanged,
// and a request they accept names an absolute file exactly when it needs one.
#include "app/CommandLine.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto request = vux::decodeRequest(line)) {
        using Kind = vux::CommandRequest::Kind;
        const bool needsFile = request->kind == Kind::Export || request->kind == Kind::Import;
        if (request->kind == Kind::None || needsFile == request->file.isEmpty() ||
            (needsFile && QDir::isRelativePath(request->file)))
            std::abort();
        if (vux::decodeRequest(vux::encodeRequest(*request)) != request)
            std::abort();
    }
    if (const auto outcome = vux::decodeOutcome(line)) {
        if (outcome->status != vux::kCommandDone && outcome->status != vux::kCommandFailed)
            std::abort();
        const QByteArray again = vux::encodeOutcome(*outcome);
        if (again.contains('\n') || vux::decodeOutcome(again) != outcome)
            std::abort();
    }
    return 0;
}
