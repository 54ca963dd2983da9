// StartUpWork: jobs done ahead hand over their results and messages only when taken up, in the order taken.
#include "shell/StartUpWork.h"
#include "imaging/ImagingMessages.h"
#include "storage/PackArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace {

class StartUpWorkTest : public ::testing::Test {
protected:
    StartUpWorkTest()
    {
        SetImagingMessageHandler([this](const char* text, const char*) { shown.push_back(text); });
    }
    ~StartUpWorkTest() override { SetImagingMessageHandler(nullptr); }

    // Job i says "job i" through the imaging messages and hands back i, with "text i" as its text.
    void AddJobs(StartUpWork& work, int count)
    {
        for (int i = 0; i < count; ++i)
            work.Add(&targets[i], [this, i](PackArchive*, std::string& text) {
                ShowImagingMessage(("job " + std::to_string(i)).c_str(), "caption");
                text = "text " + std::to_string(i);
                ++runs;
                return i;
            });
    }

    int targets[8] = {};
    std::vector<std::string> shown;
    std::atomic<int> runs{0};
};

TEST_F(StartUpWorkTest, ResultsAndMessagesComeWhenTakenUpInThatOrder)
{
    StartUpWork work;
    AddJobs(work, 8);
    work.Start(nullptr);
    EXPECT_TRUE(work.Has(&targets[7]));
    EXPECT_FALSE(work.Has(&shown));
    std::string text;
    EXPECT_EQ(work.Finish(&targets[5], nullptr, &text), 5);
    EXPECT_EQ(text, "text 5");
    EXPECT_EQ(work.Finish(&targets[0], nullptr), 0);
    EXPECT_EQ(work.Finish(&targets[7], nullptr), 7);
    work.Stop();
    EXPECT_EQ(shown, (std::vector<std::string>{"job 5", "job 0", "job 7"}));  // the others are held still
    EXPECT_EQ(work.Finish(&targets[0], nullptr), 0);                          // once only
    EXPECT_EQ(shown.size(), 3u);
}

// Stopped before anything began, the worker does nothing more: the main thread does each job it takes up.
TEST_F(StartUpWorkTest, JobsLeftByTheWorkerAreDoneWhenTakenUp)
{
    StartUpWork work;
    AddJobs(work, 3);
    work.Stop();
    work.Start(nullptr);  // no longer starts a worker once stopped
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(work.Finish(&targets[2], nullptr), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"job 2"}));
}

// Memory that runs out in a job, on whichever thread, runs out for the main thread when it takes the job up, as
// it would have there.
TEST_F(StartUpWorkTest, MemoryRunningOutInAJobIsHandedOn)
{
    StartUpWork work;
    work.Add(&targets[0], [](PackArchive*, std::string&) -> int { throw std::bad_alloc(); });
    work.Add(&targets[1], [](PackArchive*, std::string&) { return 1; });
    work.Start(nullptr);
    EXPECT_EQ(work.Finish(&targets[1], nullptr), 1);
    EXPECT_THROW(work.Finish(&targets[0], nullptr), std::bad_alloc);
}

}  // namespace
