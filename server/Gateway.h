#pragma once
// The gateway apart from the network: a request goes to the forms that answer it (the video
// feed forms) or to /status; anything else is not found.
#include <string>

#include "server/Clock.h"
#include "server/DailyBudget.h"
#include "server/GatewayAnswer.h"
#include "server/videos/VideoForms.h"

namespace qen::gateway {

class Gateway {
public:
    // `ownHost` names the gateway in entry ids when a request's Host cannot be used.
    Gateway(VideoForms& videos, VideoSource& source, DailyBudget& budget, Clock now, std::string ownHost);

    GatewayAnswer Handle(const GatewayRequest& request);

private:
    GatewayAnswer Status();

    VideoForms& videos_;
    VideoSource& source_;
    DailyBudget& budget_;
    Clock now_;
    std::string ownHost_;
};

}  // namespace qen::gateway
