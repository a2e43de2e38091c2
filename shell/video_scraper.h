#pragma once
// The video worker: fetches the video portal's home page once, cuts its
// blocks and fills the video panel's pictures, thumbnails, links, titles and
// quick-view labels. Runs once per program run, on a worker thread.
#include "portal/scraper_patterns.h"
#include "toolkit/worker.h"

namespace velk {

// The worker's body. `patterns`: the worker's copies of the compiled src=,
// href= and title= patterns, which no other thread uses. `home`: the home
// window.
void VideoScraper(tk::Worker& worker, tk::WindowId home, ScraperPatterns patterns);

}  // namespace velk
