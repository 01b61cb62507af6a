/*
 * Runs the gateway program. It answers help or version, turns a bad command line or a failed start
 * into a usage error, and otherwise prints the listening address and blocks until the server
 * thread ends.
 */
#include "server/GatewayOptions.h"
#include "server/GatewayServer.h"
#include "tools/common/CommandLineTool.h"

namespace qen::gateway {

int GatewayMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const tool::CommandLineTool tool("qen-gateway", GatewayHelpText(), out, err);
    if (std::optional<int> answered = tool.AnswerHelpOrVersion(args)) return *answered;
    auto parsed = ParseGatewayCommandLine(args);
    if (const UsageProblem* problem = std::get_if<UsageProblem>(&parsed))
        return tool.Error(tool::kUsageOrFile, problem->reason);

    GatewayServer server(std::get<GatewayOptions>(parsed), err);
    if (std::string problem = server.Start(); !problem.empty()) return tool.Error(tool::kUsageOrFile, problem);
    // The address is the first line printed and is flushed at once, so a caller can read the port
    // chosen when 0 was given.
    out << server.Address() << std::endl;
    server.Wait();
    return tool::kDone;
}

}  // namespace qen::gateway
