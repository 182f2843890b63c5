// ProcessSettings.cpp: what a program run in a process of its own (the
// player in end-to-end tests) takes from the environment, since a test cannot
// reach its runtime record: the machine to script (QUORVALIN_HEADLESS_MACHINE)
// and a trace file of what the GPU was asked to do (QUORVALIN_HEADLESS_TRACE).
#include "Objects.h"

#include "platform/Environment.h"

#include <cstdio>
#include <cstring>

namespace headless {

// Reads the variable on each call and edits only the script it is given: "no-dxgi" makes factory
// creation fail, and "no-adapters" empties the adapter list. An unset or empty variable leaves the
// script untouched, and any other value is reported on stderr and otherwise ignored.
void ApplyMachineFromEnvironment(Script& script) {
    const auto machine = platform::EnvironmentValue("QUORVALIN_HEADLESS_MACHINE");
    if (!machine || machine->empty()) {
        return;
    }
    if (*machine == "no-dxgi") {
        script.failFactoryCreation = true;
    } else if (*machine == "no-adapters") {
        script.adapters.clear();
    } else {
        std::fprintf(stderr, "headless runtime: ignoring QUORVALIN_HEADLESS_MACHINE='%s'\n", machine->c_str());
    }
}

namespace {

// The open trace, or null when none was asked for (or it cannot be opened).
std::FILE* TraceFile() {
    // The lambda runs only on the first call, since this is a function-local static. Every later
    // call returns the same handle, so changing the variable afterwards has no effect, and a
    // failed fopen stays null for the rest of the process.
    static std::FILE* const file = [] {
        const auto path = platform::EnvironmentValue("QUORVALIN_HEADLESS_TRACE");
        if (!path || path->empty()) {
            return static_cast<std::FILE*>(nullptr);
        }
        std::FILE* opened = std::fopen(path->c_str(), "w");  // each run starts its own trace
        if (opened != nullptr) {
            std::setvbuf(opened, nullptr, _IOLBF, 0);  // whole lines, even if the program dies
        }
        return opened;
    }();
    return file;
}

// Names a pixel shader in the trace by a 64-bit hash of its bytecode rather than the bytes
// themselves. Each byte is xored in and then multiplied, so the same bytes in the same order
// always give the same value.
std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    return hash;
}

// memcpy reinterprets the raw root-constant bits as a float without breaking aliasing rules; under
// IEEE 754 the bits 0x3f800000 print as 1.
float AsFloat(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Walks one list in order, remembering the last pipeline set and the graphics root constants that
// a draw would see. It writes a line for each clear, draw and dispatch; other commands only update
// that state. Both start blank for every list, so a draw before any SetPipelineState prints ps=0
// with zero constants.
void TraceExecutedCommands(const std::vector<Command>& commands) {
    std::FILE* file = TraceFile();
    if (file == nullptr) {
        return;
    }
    ID3D12PipelineState* pipeline = nullptr;
    std::uint32_t constants[8] = {};
    for (const Command& command : commands) {
        if (const auto* set = std::get_if<cmd::SetPipelineState>(&command)) {
            pipeline = set->pipelineState;
        } else if (const auto* values = std::get_if<cmd::SetRootConstants>(&command)) {
            // Only graphics root parameter 0 is tracked, and only its first eight 32-bit slots;
            // for example, destOffset 6 with three values fills slots 6 and 7 and drops the third
            // value.
            if (!values->compute && values->parameter == 0) {
                for (std::size_t i = 0; i < values->values.size() && values->destOffset + i < 8; ++i) {
                    constants[values->destOffset + i] = values->values[i];
                }
            }
        } else if (const auto* clear = std::get_if<cmd::ClearRenderTarget>(&command)) {
            std::fprintf(file, "clear %g %g %g %g\n", clear->color[0], clear->color[1], clear->color[2],
                         clear->color[3]);
        } else if (std::holds_alternative<cmd::Draw>(command) ||
                   std::holds_alternative<cmd::DrawIndexed>(command)) {
            // When there is no pipeline, or InspectPipelineState yields nothing, the hash is
            // printed as 0.
            const auto info = pipeline != nullptr ? InspectPipelineState(pipeline) : std::nullopt;
            // %.9g prints enough digits to round-trip any float, so two traces compare exactly.
            std::fprintf(file, "draw ps=%016llx constants=%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n",
                         static_cast<unsigned long long>(info ? Fnv1a64(info->ps) : 0), AsFloat(constants[0]),
                         AsFloat(constants[1]), AsFloat(constants[2]), AsFloat(constants[3]),
                         AsFloat(constants[4]), AsFloat(constants[5]), AsFloat(constants[6]),
                         AsFloat(constants[7]));
        } else if (const auto* dispatch = std::get_if<cmd::Dispatch>(&command)) {
            std::fprintf(file, "dispatch %u %u %u\n", dispatch->x, dispatch->y, dispatch->z);
        }
    }
}

void TracePresent(std::uint64_t presentCount, UINT syncInterval) {
    if (std::FILE* file = TraceFile()) {
        std::fprintf(file, "present %llu sync=%u\n", static_cast<unsigned long long>(presentCount), syncInterval);
    }
}

// Writes one line per frame: the present number, the total of objects created, then only the kinds
// with a nonzero count. For example, a frame at present 3 that created only two views ends with "
// views=2" after the total.
void TraceCreations(const FrameCreations& frame) {
    std::FILE* file = TraceFile();
    if (file == nullptr) {
        return;
    }
    const Creations& c = frame.created;
    const std::pair<const char*, int> kinds[] = {
        {"devices", c.devices},
        {"queues", c.queues},
        {"allocators", c.allocators},
        {"commandLists", c.commandLists},
        {"fences", c.fences},
        {"descriptorHeaps", c.descriptorHeaps},
        {"resources", c.resources},
        {"rootSignatures", c.rootSignatures},
        {"pipelineStates", c.pipelineStates},
        {"swapChains", c.swapChains},
        {"views", c.views},
    };
    std::string line = "created " + std::to_string(frame.present) + " objects=" + std::to_string(c.Total());
    for (const auto& [name, count] : kinds) {
        if (count > 0) {
            line += " " + std::string(name) + "=" + std::to_string(count);
        }
    }
    std::fprintf(file, "%s\n", line.c_str());
}

// Each error becomes its own "error" line, so failures show up in order among the frame's draws
// and presents.
void TraceError(const std::string& text) {
    if (std::FILE* file = TraceFile()) {
        std::fprintf(file, "error %s\n", text.c_str());
    }
}

}  // namespace headless
