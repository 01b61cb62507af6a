/*
 * Puts one VideoSource in front of another. Each call goes to the first, and only when that
 * answers Quota or OutOfOrder is the same call made on the second, whose answer is returned as it
 * is.
 */
#include "server/videos/ChainedSource.h"

namespace qen::gateway {

namespace {

// An Unavailable answer is not passed on; it reaches the caller from the first source.
bool NextAnswers(const ServicePage& page) {
    return page.kind == AnswerKind::Quota || page.kind == AnswerKind::OutOfOrder;
}

}  // namespace

ChainedSource::ChainedSource(std::unique_ptr<VideoSource> first, std::unique_ptr<VideoSource> next)
    : first_(std::move(first)),
      next_(std::move(next)),
      name_(std::string(first_->Name()) + "+" + std::string(next_->Name())) {}

std::string_view ChainedSource::Secret() const { return first_->Secret().empty() ? next_->Secret() : first_->Secret(); }

ServicePage ChainedSource::Search(const std::string& query, Order order, int batch) {
    ServicePage page = first_->Search(query, order, batch);
    return NextAnswers(page) ? next_->Search(query, order, batch) : page;
}

ServicePage ChainedSource::Related(const std::string& videoId) {
    ServicePage page = first_->Related(videoId);
    return NextAnswers(page) ? next_->Related(videoId) : page;
}

}  // namespace qen::gateway
