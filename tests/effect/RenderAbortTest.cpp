// Aborts as a host raises them: from the start, once at any poll, on one worker among many, and
// in one of two renders running at once.
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "EffectFixture.h"
#include "RenderTesting.h"

namespace {

TEST(Render, AbortFromTheStartLeavesTheOutputAsHanded) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setAbort(true);
  ASSERT_EQ(render(instance, {}, smallChart(32, 16)), kOfxStatOK);
  const testhost::Image& out = instance.outputImage();
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) ASSERT_TRUE(std::isnan(out.pixel(x, y)[0]));
}

// Poll index at which a step starts in I/O space 0: one poll before each of the seven steps and
// one per row in the conversion to planes and in the conversion back (the print look, without an
// input table, polls once per row after its own step poll).
int firstPollOfStep(int step, int height) {
  if (step == 1) return 0;
  if (step <= 6) return step - 1 + height;
  return 6 + 2 * height;
}

TEST(Render, AbortIsAskedBeforeEachStepAndPerConvertedRow) {
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  const testhost::Image source = smallChart(32, 16);
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  EXPECT_EQ(instance.abortPolls(), 7 + 3 * source.height());

  // The planes are made for the whole frame whatever the window, so only the conversion back and
  // the print look ask per window row.
  const OfxRectI window{5, 3, 27, 13};
  ASSERT_EQ(render(instance, {}, source, testhost::RenderRequest(3.0, window)), kOfxStatOK);
  EXPECT_EQ(instance.abortPolls(), 7 + source.height() + 2 * (window.y2 - window.y1));
}

TEST(Render, AbortSkipsExactlyTheStepItIsRaisedBefore) {
  const testhost::Image source = smallChart(32, 16);
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  ASSERT_EQ(render(instance, {0, 0, 0, 0.0, 0.0}, source), kOfxStatOK);
  const testhost::Image ungraded = instance.outputImage();

  // Without the print look the Output keeps the film planes as they were converted back.
  const int printLook = firstPollOfStep(7, source.height());
  instance.setAbortPoll([&](int poll) { return poll == printLook; });
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  EXPECT_TRUE(sameImage(ungraded, instance.outputImage()));

  // Without the conversion back nothing reaches the Output, which keeps the host's NaN.
  const int conversion = firstPollOfStep(6, source.height());
  instance.setAbortPoll([&](int poll) { return poll == conversion; });
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) ASSERT_TRUE(std::isnan(instance.outputImage().pixel(x, y)[0]));
}

// The Output of a render that stopped: rows below `graded` as the whole render gives them, rows
// below `converted` as converted back without the print look, the others as the host handed them.
testhost::Image stoppedOutput(const testhost::Image& full, const testhost::Image& ungraded, int graded,
                              int converted) {
  testhost::Image expected = untouchedOutput(full);
  copyRegion(expected, ungraded, {0, 0, full.width(), converted});
  copyRegion(expected, full, {0, 0, full.width(), graded});
  return expected;
}

// The standard does not promise that an abort stays raised. Answered once, at a step's poll or at
// a row's, it still ends the render: no later step runs on planes that a skipped step should have
// written, and the Output holds only what the steps before it wrote.
TEST(Render, AnAbortAnsweredOnceEndsTheRender) {
  const testhost::Image source = smallChart(32, 16);
  const int h = source.height();
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  const testhost::Image full = instance.outputImage();
  ASSERT_EQ(render(instance, {0, 0, 0, 0.0, 0.0}, source), kOfxStatOK);
  const testhost::Image ungraded = instance.outputImage();
  struct Case {
    const char* where;
    int poll, graded, converted;
  } cases[] = {
      {"before the conversion to planes", firstPollOfStep(1, h), 0, 0},
      {"at row 8 of the conversion to planes", firstPollOfStep(1, h) + 1 + 8, 0, 0},
      {"before the detail sharpen", firstPollOfStep(2, h), 0, 0},
      {"before the detail blur", firstPollOfStep(3, h), 0, 0},
      {"before the halation", firstPollOfStep(4, h), 0, 0},
      {"before the grain", firstPollOfStep(5, h), 0, 0},
      {"before the conversion back", firstPollOfStep(6, h), 0, 0},
      {"at row 5 of the conversion back", firstPollOfStep(6, h) + 1 + 5, 0, 5},
      {"before the print look", firstPollOfStep(7, h), 0, h},
      {"at row 5 of the print look", firstPollOfStep(7, h) + 1 + 5, 5, h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    instance.setAbortPoll([&](int poll) { return poll == c.poll; });
    ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
    EXPECT_EQ(
        firstDifferentPixel(stoppedOutput(full, ungraded, c.graded, c.converted), instance.outputImage()),
        "");
  }
}

// In the Tamra3 I/O spaces the print look passes over the Output twice, first through its input
// table. An abort during that first pass leaves the rows it had not reached as the conversion back
// wrote them: the second pass grades none of them.
TEST(Render, AnAbortInThePrintLooksFirstPassLeavesTheRowsAfterItAsConverted) {
  const testhost::Image source = smallChart(32, 16);
  const int h = source.height();
  const Look tamra3{0, 0, 2};
  EffectFixture fixture;
  testhost::Instance& instance = fixture.instance();
  instance.setAbortPoll([&](int poll) { return poll == firstPollOfStep(7, h); });
  ASSERT_EQ(render(instance, tamra3, source), kOfxStatOK);
  const testhost::Image converted = instance.outputImage();

  const int stopRow = 5;
  instance.setAbortPoll([&](int poll) { return poll == firstPollOfStep(7, h) + 1 + stopRow; });
  ASSERT_EQ(render(instance, tamra3, source), kOfxStatOK);
  testhost::Image expected = instance.outputImage();
  copyRegion(expected, converted, {0, stopRow, source.width(), h});
  EXPECT_EQ(firstDifferentPixel(expected, instance.outputImage()), "");
}

bool sameRow(const testhost::Image& a, const testhost::Image& b, int y) {
  return std::memcmp(a.pixel(0, y), b.pixel(0, y), static_cast<size_t>(a.width()) * sizeof(testhost::RGBA)) ==
         0;
}

// Row polls come from the host's workers. The first true answer stops every band at its next row
// and the print look never runs: each Output row is converted back whole or left as the host
// handed it, one row for each poll of the conversion that the host answered false.
TEST(Render, AnAbortOnOneWorkerStopsEveryBandAndTheRender) {
  const testhost::Image source = smallChart(512, 128);  // enough rows for sixteen workers
  const int h = source.height();
  EffectFixture fixture;
  fixture.host().setCpuCount(16);
  testhost::Instance& instance = fixture.instance();
  ASSERT_EQ(render(instance, {0, 0, 0, 0.0, 0.0}, source), kOfxStatOK);
  const testhost::Image ungraded = instance.outputImage();
  const testhost::Image untouched = untouchedOutput(source);

  const int conversionRows = firstPollOfStep(6, h) + 1;
  instance.setAbortPoll([&](int poll) { return poll == conversionRows + 40; });
  ASSERT_EQ(render(instance, {}, source), kOfxStatOK);
  int written = 0;
  for (int y = 0; y < h; ++y) {
    const bool converted = sameRow(ungraded, instance.outputImage(), y);
    ASSERT_TRUE(converted || sameRow(untouched, instance.outputImage(), y)) << "row " << y;
    written += converted ? 1 : 0;
  }
  EXPECT_EQ(written, instance.abortPolls() - conversionRows - 1);
}

// Two instances render at once, one of them aborted once at its first poll: that one leaves its
// Output as handed, and the other gives the frame it gives alone.
TEST(Render, ConcurrentRendersEachKeepTheirOwnAbort) {
  const testhost::Image source = smallChart(64, 48);
  EffectFixture fixture;
  testhost::Instance& steady = fixture.instance();
  ASSERT_EQ(render(steady, {}, source), kOfxStatOK);
  const testhost::Image alone = steady.outputImage();
  std::unique_ptr<testhost::Instance> aborted = fixture.effect().createInstance(kOfxImageEffectContextFilter);
  ASSERT_TRUE(aborted);
  aborted->setAbortPoll([](int poll) { return poll == 0; });
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    OfxStatus abortedStatus = kOfxStatFailed;
    std::thread other([&] { abortedStatus = render(*aborted, {}, source); });
    const OfxStatus steadyStatus = render(steady, {}, source);
    other.join();
    ASSERT_EQ(steadyStatus, kOfxStatOK);
    ASSERT_EQ(abortedStatus, kOfxStatOK);
    EXPECT_EQ(firstDifferentPixel(alone, steady.outputImage()), "");
    EXPECT_EQ(firstDifferentPixel(untouchedOutput(source), aborted->outputImage()), "");
  }
}

}  // namespace
