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
    Gateway(VideoForms& videos, VideoSource& source, DailyBudget& budget, Clock now);

    GatewayAnswer Handle(const GatewayRequest& request);

private:
    GatewayAnswer Status();

    VideoForms& videos_;
    VideoSource& source_;
    DailyBudget& budget_;
    Clock now_;
};

}  // namespace qen::gateway
