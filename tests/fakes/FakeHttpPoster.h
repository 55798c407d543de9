#pragma once

#include "foundation/HttpPoster.h"

#include <vector>

// An HTTP poster that keeps every request it is given and answers none, as a network that never replies: no
// request leaves the machine and no completion runs.
class FakeHttpPoster final : public foundation::HttpPoster {
public:
    std::vector<foundation::HttpPostRequest> requests;

    void post(foundation::HttpPostRequest request, std::function<void(foundation::HttpPostReply)>) override
    {
        requests.push_back(std::move(request));
    }
};
