/*
 * Scores held-out records with the engine's integer evaluation and, when one is given, the float
 * network, then reduces the sums to mean errors and correlations. The engine uses the image loaded
 * last, so one must be loaded before check_loaded_network runs; correct_output_bias loads its own,
 * before measuring the offset and again after changing B2. The text round trip stands apart: it
 * compares bytes, not scores, and changes the working directory of the whole process while it
 * runs.
 */
#include "tools/trainer/network_check.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "nn/accumulator.h"
#include "nn/forward.h"
#include "nn/nn_api.h"
#include "tools/trainer/training_data.h"

namespace {

// One thread's running sums: e is the engine's score, t the teacher's and f the float network's. A
// doubled letter sums squares, et and ft sum products, fe sums the signed f - e, and the _abs
// fields sum absolute differences.
struct partial_sums {
  int64_t n = 0;
  double fe_abs = 0, fe = 0, et_abs = 0, ft_abs = 0;
  double e = 0, ee = 0, t = 0, tt = 0, et = 0, f = 0, ff = 0, ft = 0;
};

// Pearson correlation from raw sums; n must be above 0. The pairs (1, 2) and (2, 4) give
// covariance 5 - 1.5 x 3 = 0.5 and variances 0.25 and 1, so the result is 1. A variance that is
// not positive yields 0 instead of a division by zero.
double correlation(int64_t n, double a, double aa, double b, double bb, double ab) {
  const double cov = ab / n - (a / n) * (b / n);
  const double va = aa / n - (a / n) * (a / n), vb = bb / n - (b / n) * (b / n);
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
}

}  // namespace

check_report check_loaded_network(const float_network* net, const std::vector<training_record>& records, int threads) {
  if (threads <= 0) threads = (int)std::thread::hardware_concurrency();
  if (threads < 1) threads = 1;
  std::vector<partial_sums> parts(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      partial_sums& p = parts[t];
      nn_accumulator acc;
      // Ten records over 3 threads split into 0..3, 3..6 and 6..10 with the upper ends excluded,
      // so none is missed or counted twice.
      const size_t a = records.size() * t / threads, b = records.size() * (t + 1) / threads;
      for (size_t i = a; i < b; ++i) {
        const training_record& r = records[i];
        record_features features;
        // An undecodable record is skipped before n is counted, so the means cover just the scored
        // positions.
        if (!record_to_features(r, &features)) continue;
        uint64_t white[6], black[6];
        record_to_bitboards(r, white, black);
        nn_update_all_pieces(&acc, white, black);
        const double e = nn_evaluate(&acc, r.side);
        const double teacher = r.score;
        p.n++;
        p.et_abs += std::fabs(e - teacher);
        p.e += e;
        p.ee += e * e;
        p.t += teacher;
        p.tt += teacher * teacher;
        p.et += e * teacher;
        if (net) {
          int rows0[32], rows1[32];
          for (int k = 0; k < features.count[0]; ++k) rows0[k] = features.rows[0][k];
          for (int k = 0; k < features.count[1]; ++k) rows1[k] = features.rows[1][k];
          const double f = float_network_score(net, rows0, features.count[0], rows1, features.count[1]);
          p.fe_abs += std::fabs(f - e);
          p.fe += f - e;
          p.ft_abs += std::fabs(f - teacher);
          p.f += f;
          p.ff += f * f;
          p.ft += f * teacher;
        }
      }
    });
  for (auto& th : pool) th.join();
  partial_sums s;
  for (const partial_sums& p : parts) {
    s.n += p.n;
    s.fe_abs += p.fe_abs;
    s.fe += p.fe;
    s.et_abs += p.et_abs;
    s.ft_abs += p.ft_abs;
    s.e += p.e;
    s.ee += p.ee;
    s.t += p.t;
    s.tt += p.tt;
    s.et += p.et;
    s.f += p.f;
    s.ff += p.ff;
    s.ft += p.ft;
  }
  check_report r{};
  r.positions = s.n;
  if (!s.n) return r;
  r.engine_vs_teacher = s.et_abs / s.n;
  r.engine_teacher_correlation = correlation(s.n, s.e, s.ee, s.t, s.tt, s.et);
  if (net) {
    r.float_vs_engine = s.fe_abs / s.n;
    r.float_minus_engine = s.fe / s.n;
    r.float_vs_teacher = s.ft_abs / s.n;
    r.float_teacher_correlation = correlation(s.n, s.f, s.ff, s.t, s.tt, s.ft);
  }
  return r;
}

void print_check_report(const check_report& r) {
  std::printf("check on %lld held-out positions:\n", (long long)r.positions);
  std::printf("  engine (quantised) vs teacher: mean |error| %.1f internal units, correlation %.4f\n",
              r.engine_vs_teacher, r.engine_teacher_correlation);
  if (r.float_vs_teacher > 0 || r.float_vs_engine > 0) {
    std::printf("  float network vs teacher:      mean |error| %.1f internal units, correlation %.4f\n",
                r.float_vs_teacher, r.float_teacher_correlation);
    std::printf("  float vs quantised:            mean |difference| %.2f internal units (mean signed %.2f)\n",
                r.float_vs_engine, r.float_minus_engine);
  }
  std::fflush(stdout);
}

int correct_output_bias(nn_image* image, const float_network* net, const std::vector<training_record>& records,
                        int threads) {
  nn_load_from_memory(image, sizeof *image);
  const check_report before = check_loaded_network(net, records, threads);
  // One step of B2 moves every score by 1.5625 units.
  long change = std::lround(before.float_minus_engine / 1.5625);
  long b2 = image->B2 + change;
  if (b2 > 127) b2 = 127;
  if (b2 < -128) b2 = -128;
  // The clamp can shorten the step: a mean offset of 4 units asks for 3 steps, but from B2 = 126
  // only 1 is applied and returned.
  change = b2 - image->B2;
  image->B2 = (int8_t)b2;
  nn_load_from_memory(image, sizeof *image);
  return (int)change;
}

int check_text_round_trip(const nn_image* image) {
  char dir[] = "/tmp/velmora-text-XXXXXX";
  if (!mkdtemp(dir)) return -1;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return -1;
  const std::string text = std::string(dir) + "/network.txt";
  const std::string binary = std::string(dir) + "/velmora.nn";
  int result = -1;
  // nn_convert takes no paths, so the process moves into the directory that holds network.txt and
  // the result is looked for there as velmora.nn.
  if (write_network_text(image, text.c_str()) == 0 && chdir(dir) == 0) {
    const int converted = nn_convert();
    const int returned = chdir(cwd);
    static nn_image back;
    if (converted == 0 && returned == 0 && read_image_file(&back, binary.c_str()) == 0 &&
        std::memcmp(&back, image, sizeof back) == 0)
      result = 0;
  }
  // Both files have to go first, because rmdir removes only an empty directory.
  std::remove(text.c_str());
  std::remove(binary.c_str());
  rmdir(dir);
  return result;
}
