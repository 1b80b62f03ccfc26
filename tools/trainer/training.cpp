// Training loop. A batch runs in four steps, all threads together, with a
// barrier after each:
//   0. decode the batch's records into feature rows (split by sample);
//   1. first layer: every thread sums the W0 rows of all samples for its own
//      slice of hidden units, kept as a contiguous copy so it stays in that
//      thread's cache, and writes the clipped activations into its part of
//      the batch buffer (split by unit);
//   2. layer 2 and output, forward and backward, per sample; the gradient of
//      the first-layer activations replaces them in the batch buffer, and
//      the layer-2 gradients go to per-thread buffers (split by sample);
//   3. the W0 and B0 gradients of each thread's slice of hidden units over
//      the whole batch, then Adam on that slice; the layer-2 gradients are
//      summed over the threads and updated in slices (split by unit).
// Gradient of clamp(., 0, 1) is taken as 0 outside the open interval.
#include "tools/trainer/training.h"

#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "tools/trainer/training_data.h"

namespace {

constexpr int H = fn_hidden;
constexpr int L2 = fn_layer2;
// Layer 2 reads 2048 activations: the 1024 units of half 0, followed by the 1024 of half 1.
constexpr int X = 2 * fn_hidden;
constexpr float adam_beta1 = 0.9f, adam_beta2 = 0.999f, adam_epsilon = 1e-8f;

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Eight floats as one value, for the first-layer loops whose rows the
// compiler cannot prove distinct. Slices, rows and buffer runs are 32-byte
// aligned (widths are multiples of 8 units).
typedef float float8 __attribute__((vector_size(32), may_alias));

// The gradients last for one batch and are cleared by update_step as it sums them; loss_sum,
// error_sum and positions keep growing until the end of the pass.
struct thread_buffers {
  float gW1[L2][X];
  float gB1[L2];
  float gW2[L2];
  float gB2;
  double loss_sum;
  double error_sum;
  int64_t positions;
};

// Everything the threads of one pass share. run_pass fills it before they start; after that each
// step writes just the calling thread's samples, units or parameter range, and the barriers
// separate writing from reading, so no locks are needed.
struct run_context {
  training_state* state;     // only net is read when not training
  const float_network* net;  // parameters the forward pass reads
  float_network* rounded;    // the rounded copy when quantised_forward
  const training_settings* s;
  const std::vector<training_record>* records;
  // Null means that the records are taken in their stored order, as evaluation does.
  const uint32_t* order;
  int64_t total;
  // Capacity of the per-batch arrays; the last batch of a pass may hold fewer samples.
  int batch;
  bool train;
  int threads;
  int64_t step0;
  int64_t total_steps;
  int epoch;
  // threads + 1 boundaries: thread t owns hidden units column_begin[t] up to, but not including,
  // column_begin[t + 1].
  std::vector<int> column_begin;
  record_features* features;
  float* target;
  float* teacher;
  uint8_t* valid;
  // Holds the first-layer activations after step 1 and their gradients after step 2, in the layout
  // given by slice_run.
  float* buffer;
  // Each thread's slice of W0 with its Adam state and gradient, stored
  // contiguously ([768][slice width]) so the slice stays in that thread's
  // cache; copied from and back to the network around a pass.
  std::vector<float*> w0_slice, m0_slice, v0_slice, g0_slice;
  std::vector<float*> w0_rounded;  // rounded slices when quantised_forward
  float* gB0;
  std::vector<thread_buffers*> per_thread;
  std::barrier<>* barrier;
  std::chrono::steady_clock::time_point start;
};

// Linear warm-up multiplied by a cosine decay. With 100 warm-up batches, step 0 gets 1/100 of the
// rate; halfway through total_steps the cosine term is 0.5, so rates of 0.001 and 0.00001 give
// 0.000505. Steps past the end stay at the final rate.
float learning_rate_at(const training_settings& s, int64_t step, int64_t total_steps) {
  float warm = s.warmup_batches > 0 && step < s.warmup_batches ? (float)(step + 1) / s.warmup_batches : 1.0f;
  const double progress = total_steps > 0 ? std::min(1.0, (double)step / (double)total_steps) : 1.0;
  const double cosine = 0.5 * (1.0 + std::cos(3.14159265358979 * progress));
  return warm * (float)(s.final_learning_rate + (s.learning_rate - s.final_learning_rate) * cosine);
}

// Adam on n parameters with their summed gradients; the gradients are
// cleared and the parameters kept in [lo, hi].
inline void adam_update(float* __restrict w, float* __restrict m, float* __restrict v, float* __restrict g, int n,
                        float rate, float lo, float hi) {
  // The four arrays must not overlap. Adam's bias correction is absent here because run_thread has
  // already folded it into rate.
  for (int i = 0; i < n; ++i) {
    const float gi = g[i];
    m[i] = adam_beta1 * m[i] + (1.0f - adam_beta1) * gi;
    v[i] = adam_beta2 * v[i] + (1.0f - adam_beta2) * gi * gi;
    w[i] = clampf(w[i] - rate * m[i] / (std::sqrt(v[i]) + adam_epsilon), lo, hi);
    g[i] = 0.0f;
  }
}

// The batch buffer is stored slice by slice: slice t holds, for every
// sample and both halves, the units c0..c1 of that slice, so the first-layer
// steps of a thread read and write one contiguous run.
inline float* slice_run(const run_context& c, int t, int sample, int half) {
  // The offset uses the full batch size even for a short last batch, so the slices never overlap.
  // With a batch of 4 and units 256..511, the slice starts at 4 x 2 x 256 = 2048, and sample 1,
  // half 1 starts 3 x 256 floats later, at 2816.
  const int c0 = c.column_begin[t], w = c.column_begin[t + 1] - c0;
  return c.buffer + (size_t)c.batch * 2 * c0 + ((size_t)sample * 2 + half) * w;
}

// The result is still a float, but a whole multiple of 1 / scale: 0.3 at scale 127 becomes 38 /
// 127, about 0.2992.
inline float round_to_grid(float v, float scale) { return std::nearbyint(v * scale) / scale; }

// Refreshes the rounded copy of one thread's parameters: its W0 slice, its
// B0 units and its share of W1; thread 0 also the small layers.
void round_parameters(run_context& c, int t) {
  const training_state& st = *c.state;
  const int c0 = c.column_begin[t], w = c.column_begin[t + 1] - c0;
  // The current W0 values live in the slices during a pass; the network's own W0 is stale until
  // run_pass copies them back.
  const float* from = c.w0_slice[t];
  float* to = c.w0_rounded[t];
  for (int i = 0; i < fn_inputs * w; ++i) to[i] = round_to_grid(from[i], 127.0f);
  for (int k = c0; k < c.column_begin[t + 1]; ++k) c.rounded->B0[k] = round_to_grid(st.net.B0[k], 127.0f);
  const int total = X * L2;
  // This must be the same split of W1 as in update_step. Each thread then rounds values it has
  // just updated itself, and no barrier is needed between the two calls.
  const int a = (int)((int64_t)total * t / c.threads), b = (int)((int64_t)total * (t + 1) / c.threads);
  const float* w1 = &st.net.W1[0][0];
  float* r1 = &c.rounded->W1[0][0];
  for (int i = a; i < b; ++i) r1[i] = round_to_grid(w1[i], 64.0f);
  if (t == 0) {
    for (int j = 0; j < L2; ++j) {
      c.rounded->B1[j] = round_to_grid(st.net.B1[j], 127.0f);
      c.rounded->W2[j] = round_to_grid(st.net.W2[j], 64.0f);
    }
    c.rounded->B2 = round_to_grid(st.net.B2, 127.0f);
  }
}

void decode_step(run_context& c, int t, int64_t first, int count) {
  const int a = (int)((int64_t)count * t / c.threads), b = (int)((int64_t)count * (t + 1) / c.threads);
  const training_settings& s = *c.s;
  for (int i = a; i < b; ++i) {
    const training_record& r = (*c.records)[c.order ? c.order[first + i] : (uint32_t)(first + i)];
    record_features& f = c.features[i];
    c.valid[i] = (uint8_t)record_to_features(r, &f);
    // Zero counts keep the row loops of the later steps away from the features of a record that
    // failed to decode.
    if (!c.valid[i]) f.count[0] = f.count[1] = 0;
    // Maps the teacher's score to an expected result between 0 and 1: a score equal to
    // sigmoid_scale gives about 0.731.
    const float p_score = 1.0f / (1.0f + std::exp(-(float)r.score / s.sigmoid_scale));
    float target = p_score;
    // Blends in the game result, counted in halves, when the record has one in range; otherwise
    // the score alone is the target. With score_weight 0.75, an expected result of 0.731 and a
    // game result of 0 give 0.548.
    if (r.result <= result_win) target = s.score_weight * p_score + (1.0f - s.score_weight) * 0.5f * r.result;
    c.target[i] = target;
    c.teacher[i] = (float)r.score;
  }
}

void first_layer_step(run_context& c, int t, int count) {
  const int c0 = c.column_begin[t], c1 = c.column_begin[t + 1], w = c1 - c0;
  const float_network& net = *c.net;
  const float* w0 = c.rounded ? c.w0_rounded[t] : c.w0_slice[t];
  // Room for 32 active rows in each half; the counts from record_to_features must not exceed this.
  const float* rows[32];
  for (int i = 0; i < count; ++i) {
    const record_features& f = c.features[i];
    for (int half = 0; half < 2; ++half) {
      const int n_rows = f.count[half];
      // Inputs are 0 or 1, so the product with W0 is simply the sum of the active rows. A row in
      // the slice is w floats wide, not 1024.
      for (int n = 0; n < n_rows; ++n) rows[n] = w0 + (size_t)f.rows[half][n] * w;
      float* __restrict out = slice_run(c, t, i, half);
      // Eight units at a time, held in one register across all rows.
      for (int k0 = 0; k0 < w; k0 += 8) {
        float8 acc;
        // Copied instead of read through a float8 pointer, since nothing here guarantees that B0
        // in the network is 32-byte aligned.
        std::memcpy(&acc, &net.B0[c0 + k0], sizeof acc);
        for (int n = 0; n < n_rows; ++n) acc += *reinterpret_cast<const float8*>(rows[n] + k0);
        const float8 zero = {0, 0, 0, 0, 0, 0, 0, 0}, one = {1, 1, 1, 1, 1, 1, 1, 1};
        // Comparison and choice work per element, so the eight units are clipped to 0..1
        // independently.
        acc = acc < zero ? zero : acc;
        acc = acc > one ? one : acc;
        *reinterpret_cast<float8*>(out + k0) = acc;
      }
    }
  }
}

void second_layer_step(run_context& c, int t, int count) {
  const int a = (int)((int64_t)count * t / c.threads), b = (int)((int64_t)count * (t + 1) / c.threads);
  const float_network& net = *c.net;
  thread_buffers& tb = *c.per_thread[t];
  const float scale = c.s->sigmoid_scale;
  // Makes the summed gradients a mean over the batch, so the step size does not depend on how full
  // the batch is.
  const float inverse_count = 1.0f / (float)count;
  alignas(64) float x[X];
  for (int i = a; i < b; ++i) {
    if (!c.valid[i]) {
      // update_step adds up the runs of all samples without looking at valid, so the activations
      // left here would otherwise be taken for gradients of B0.
      for (int u = 0; u < c.threads; ++u)
        for (int half = 0; half < 2; ++half)
          std::memset(slice_run(c, u, i, half), 0, sizeof(float) * (c.column_begin[u + 1] - c.column_begin[u]));
      continue;
    }
    // Gathers the sample's units from all slices into one vector in network order, undoing the
    // split by thread.
    for (int u = 0; u < c.threads; ++u)
      for (int half = 0; half < 2; ++half)
        std::memcpy(x + half * H + c.column_begin[u], slice_run(c, u, i, half),
                    sizeof(float) * (c.column_begin[u + 1] - c.column_begin[u]));
    alignas(64) float pre[L2];
    for (int j = 0; j < L2; ++j) {
      const float* __restrict w = net.W1[j];
      float sum = 0.0f;
      for (int k = 0; k < X; ++k) sum += x[k] * w[k];
      pre[j] = net.B1[j] + sum;
    }
    alignas(64) float h[L2];
    float y = net.B2;
    for (int j = 0; j < L2; ++j) {
      h[j] = clampf(pre[j], 0.0f, 1.0f);
      // The engine truncates the layer-2 sums to whole steps of 1/127.
      if (c.rounded) h[j] = std::floor(h[j] * 127.0f) / 127.0f;
      y += h[j] * net.W2[j];
    }
    // The rounded path drops the fraction of the output in steps of 1.5625 units: y = 0.5 gives 63
    // steps, 98.4375, where the plain float path gives 99.21875.
    const float score = c.rounded ? std::trunc(y * 127.0f) * 1.5625f : y * score_per_output;
    const float p = 1.0f / (1.0f + std::exp(-score / scale));
    const float diff = p - c.target[i];
    tb.loss_sum += (double)diff * diff;
    tb.error_sum += std::fabs(score - c.teacher[i]);
    ++tb.positions;
    // Evaluation needs only the sums above, so the buffer keeps its activations and no gradient is
    // touched.
    if (!c.train) continue;

    // Chain rule from the squared error through the sigmoid to y. With diff 0.1, p 0.5, scale 400
    // and one sample this is about 0.0248. The floor and truncation of the rounded path are
    // treated as having slope 1, since their true slope is 0 almost everywhere and would stop the
    // training.
    const float dy = 2.0f * diff * p * (1.0f - p) * score_per_output / scale * inverse_count;
    tb.gB2 += dy;
    alignas(64) float dx[X];
    for (int k = 0; k < X; ++k) dx[k] = 0.0f;
    for (int j = 0; j < L2; ++j) {
      tb.gW2[j] += dy * h[j];
      // A unit held at a clip point passes no gradient: skip its rows.
      if (!(pre[j] > 0.0f && pre[j] < 1.0f)) continue;
      const float dh = dy * net.W2[j];
      tb.gB1[j] += dh;
      float* __restrict g = tb.gW1[j];
      const float* __restrict w = net.W1[j];
      for (int k = 0; k < X; ++k) {
        g[k] += dh * x[k];
        dx[k] += dh * w[k];
      }
    }
    // The activations are needed in the loop above for gW1, so they are replaced by their
    // gradients only now. Units at exactly 0 or 1 were clipped and get 0.
    for (int k = 0; k < X; ++k) x[k] = (x[k] > 0.0f && x[k] < 1.0f) ? dx[k] : 0.0f;
    for (int u = 0; u < c.threads; ++u)
      for (int half = 0; half < 2; ++half)
        std::memcpy(slice_run(c, u, i, half), x + half * H + c.column_begin[u],
                    sizeof(float) * (c.column_begin[u + 1] - c.column_begin[u]));
  }
}

// Needs the buffer filled with gradients by all threads, hence the barrier before it. It changes
// W0 in the slice copy but B0 and the later layers directly in the state.
void update_step(run_context& c, int t, int count, float rate) {
  training_state& st = *c.state;
  const int c0 = c.column_begin[t], c1 = c.column_begin[t + 1], w = c1 - c0;
  alignas(64) float bias_grad[H];
  for (int k = 0; k < w; ++k) bias_grad[k] = 0.0f;
  for (int i = 0; i < count; ++i) {
    const record_features& f = c.features[i];
    for (int half = 0; half < 2; ++half) {
      const float* __restrict g = slice_run(c, t, i, half);
      const int n_rows = f.count[half];
      float* rows[32];
      for (int n = 0; n < n_rows; ++n) rows[n] = c.g0_slice[t] + (size_t)f.rows[half][n] * w;
      for (int k0 = 0; k0 < w; k0 += 8) {
        // The gradient of a unit's sum is the same for its bias and for each active row, because
        // the inputs are 1.
        const float8 grad = *reinterpret_cast<const float8*>(g + k0);
        *reinterpret_cast<float8*>(bias_grad + k0) += grad;
        for (int n = 0; n < n_rows; ++n) *reinterpret_cast<float8*>(rows[n] + k0) += grad;
      }
    }
  }
  for (int k = 0; k < w; ++k) c.gB0[c0 + k] += bias_grad[k];
  // The whole slice goes through Adam, including rows without an active feature in this batch:
  // their momentum still moves them.
  adam_update(c.w0_slice[t], c.m0_slice[t], c.v0_slice[t], c.g0_slice[t], fn_inputs * w, rate, first_layer_min,
              first_layer_max);
  adam_update(&st.net.B0[c0], &st.m.B0[c0], &st.v.B0[c0], c.gB0 + c0, w, rate, first_layer_min, first_layer_max);

  // Layer 2: sum the per-thread gradients of this thread's slice.
  const int total = X * L2;
  const int a = (int)((int64_t)total * t / c.threads), b = (int)((int64_t)total * (t + 1) / c.threads);
  float* wv = &st.net.W1[0][0];
  float* mv = &st.m.W1[0][0];
  float* vv = &st.v.W1[0][0];
  // Sums and updates W1 in pieces of 512 floats, so the gradient total fits in a small stack array
  // instead of a second full-size copy.
  constexpr int chunk = 512;
  alignas(64) float sum[chunk];
  for (int i0 = a; i0 < b; i0 += chunk) {
    const int n = std::min(chunk, b - i0);
    for (int k = 0; k < n; ++k) sum[k] = 0.0f;
    // Reads and clears the buffers of other threads too, but just inside a..b, which no other
    // thread touches during this step.
    for (thread_buffers* tb : c.per_thread) {
      float* g = &tb->gW1[0][0] + i0;
      for (int k = 0; k < n; ++k) {
        sum[k] += g[k];
        g[k] = 0.0f;
      }
    }
    adam_update(wv + i0, mv + i0, vv + i0, sum, n, rate, weight_min, weight_max);
  }
  // These layers are too small to split, so thread 0 alone sums, clears and updates them.
  if (t == 0) {
    float gb1[L2] = {}, gw2[L2] = {}, gb2 = 0.0f;
    for (thread_buffers* tb : c.per_thread) {
      for (int j = 0; j < L2; ++j) {
        gb1[j] += tb->gB1[j];
        gw2[j] += tb->gW2[j];
        tb->gB1[j] = tb->gW2[j] = 0.0f;
      }
      gb2 += tb->gB2;
      tb->gB2 = 0.0f;
    }
    adam_update(st.net.B1, st.m.B1, st.v.B1, gb1, L2, rate, bias_min, bias_max);
    adam_update(st.net.W2, st.m.W2, st.v.W2, gw2, L2, rate, weight_min, weight_max);
    adam_update(&st.net.B2, &st.m.B2, &st.v.B2, &gb2, 1, rate, bias_min, bias_max);
  }
}

// Rounds to whole seconds, so 3725.4 prints as 1:02:05; negative input counts as 0.
void format_duration(double seconds, char* out, size_t size) {
  if (seconds < 0) seconds = 0;
  const long s = (long)(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
}

// Body of one thread for a whole pass. All threads run the same number of batches and meet at the
// same barriers; leaving the loop early in one of them would block the others for good.
void run_thread(run_context& c, int t) {
  // Rounds up, so 10 records in batches of 4 make 3 batches, the last with 2 samples.
  const int64_t batches = (c.total + c.batch - 1) / c.batch;
  for (int64_t bi = 0; bi < batches; ++bi) {
    const int64_t first = bi * c.batch;
    const int count = (int)std::min<int64_t>(c.batch, c.total - first);
    decode_step(c, t, first, count);
    c.barrier->arrive_and_wait();
    first_layer_step(c, t, count);
    c.barrier->arrive_and_wait();
    second_layer_step(c, t, count);
    c.barrier->arrive_and_wait();
    if (c.train) {
      // Counts on from earlier epochs, so the schedule and Adam's correction continue across
      // passes and after a resume.
      const int64_t step = c.step0 + bi;
      const float lr = learning_rate_at(*c.s, step, c.total_steps);
      const double t1 = 1.0 - std::pow((double)adam_beta1, (double)(step + 1));
      const double t2 = 1.0 - std::pow((double)adam_beta2, (double)(step + 1));
      // Bias correction for moments that start at 0. On the first step the factor is sqrt(0.001) /
      // 0.1, about 0.316, while m / sqrt(v) is about 3.16 in size, so a parameter moves by about
      // lr.
      update_step(c, t, count, (float)(lr * std::sqrt(t2) / t1));
      if (c.rounded) round_parameters(c, t);
      // No thread may start reading parameters for the next batch while another is still updating
      // its share.
      c.barrier->arrive_and_wait();
      // Thread 0 can read the other threads' sums without a lock: they are next changed in
      // second_layer_step, behind two barriers that thread 0 has yet to reach.
      if (t == 0 && (bi % 25 == 24 || bi == batches - 1)) {
        double loss = 0;
        int64_t n = 0;
        for (thread_buffers* tb : c.per_thread) {
          loss += tb->loss_sum;
          n += tb->positions;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
        const double done = (double)(first + count);
        char left[32];
        format_duration(elapsed / done * (c.total - done), left, sizeof left);
        std::fprintf(stderr, "\repoch %d  %5.1f%%  loss %.4e  lr %.2e  %.0f pos/s  left %s   ", c.epoch,
                     100.0 * done / c.total, n ? loss / n : 0.0, lr, done / elapsed, left);
        std::fflush(stderr);
      }
    }
  }
}

// loss and error are first summed over the threads, then divided by the number of decoded
// positions.
struct run_result {
  double loss;
  double error;
  int64_t positions;
  double seconds;
};

// Runs all records through the network once. Training needs a state whose net is the one passed
// in; evaluation passes a null state. The W0 slices are gathered before the threads start and
// written back after they have joined, so the state is not complete in between.
run_result run_pass(training_state* state, const float_network* net, const std::vector<training_record>& records,
                    const uint32_t* order, bool train, const training_settings& s, int epoch, int64_t total_steps) {
  run_context c;
  c.state = state;
  c.net = net;
  c.s = &s;
  c.records = &records;
  c.order = order;
  c.total = (int64_t)records.size();
  c.batch = s.batch_size;
  c.train = train;
  c.threads = s.threads > 0 ? s.threads : (int)std::thread::hardware_concurrency();
  if (c.threads < 1) c.threads = 1;
  // There are 1024 / 8 = 128 groups of units, so with at most 128 threads no slice is empty.
  if (c.threads > 128) c.threads = 128;
  c.step0 = state ? state->step : 0;
  c.total_steps = total_steps;
  c.epoch = epoch;
  // Column slices in multiples of 8 units.
  c.column_begin.resize(c.threads + 1);
  // Three threads get boundaries 0, 336, 680 and 1024: the division is done in groups of 8 and
  // scaled afterwards, which keeps float8 steps inside a slice.
  for (int t = 0; t <= c.threads; ++t) c.column_begin[t] = (int)((int64_t)(H / 8) * t / c.threads) * 8;
  const size_t b = (size_t)c.batch;
  c.features = static_cast<record_features*>(std::malloc(sizeof(record_features) * b));
  c.target = static_cast<float*>(std::malloc(sizeof(float) * b));
  c.teacher = static_cast<float*>(std::malloc(sizeof(float) * b));
  c.valid = static_cast<uint8_t*>(std::malloc(b));
  c.buffer = static_cast<float*>(std::aligned_alloc(64, sizeof(float) * X * b));
  c.gB0 = train ? static_cast<float*>(std::calloc(H, sizeof(float))) : nullptr;
  // Slices of W0 (and, when training, its Adam state and gradient).
  for (int t = 0; t < c.threads; ++t) {
    const int c0 = c.column_begin[t], w = c.column_begin[t + 1] - c0;
    const size_t bytes = ((sizeof(float) * fn_inputs * w) + 63) / 64 * 64;
    // Copies one slice of columns from all 768 rows into a block of its own, with row r at r x w.
    // run_pass frees the block at the end.
    auto gather = [&](const float_network* from) {
      float* out = static_cast<float*>(std::aligned_alloc(64, bytes));
      for (int r = 0; r < fn_inputs; ++r) std::memcpy(out + (size_t)r * w, &from->W0[r][c0], sizeof(float) * w);
      return out;
    };
    c.w0_slice.push_back(gather(net));
    if (train) {
      c.m0_slice.push_back(gather(&state->m));
      c.v0_slice.push_back(gather(&state->v));
      float* g = static_cast<float*>(std::aligned_alloc(64, bytes));
      // update_step adds to the gradients, so they have to start at zero; later batches find them
      // cleared by adam_update.
      std::memset(g, 0, sizeof(float) * fn_inputs * w);
      c.g0_slice.push_back(g);
    }
  }
  for (int t = 0; t < c.threads; ++t) {
    auto* tb = static_cast<thread_buffers*>(std::aligned_alloc(64, (sizeof(thread_buffers) + 63) / 64 * 64));
    std::memset(tb, 0, sizeof *tb);
    c.per_thread.push_back(tb);
  }
  c.rounded = nullptr;
  if (s.quantised_forward) {
    // Validation passes round a copy of `net`; training passes round the
    // state's parameters, which round_parameters refreshes after each step.
    static training_state scratch;
    // round_parameters reads B0 and the later layers from c.state, which evaluation lacks, so a
    // static scratch state stands in during the first rounding. Being static, it rules out two
    // such passes at the same time.
    if (!state) {
      std::memcpy(&scratch.net, net, sizeof scratch.net);
      c.state = &scratch;
    }
    c.rounded = static_cast<float_network*>(std::aligned_alloc(64, sizeof(float_network)));
    std::memcpy(c.rounded, net, sizeof(float_network));
    for (int t = 0; t < c.threads; ++t) {
      const int w = c.column_begin[t + 1] - c.column_begin[t];
      c.w0_rounded.push_back(
          static_cast<float*>(std::aligned_alloc(64, ((sizeof(float) * fn_inputs * w) + 63) / 64 * 64)));
    }
    // Runs for all slices on the calling thread, because the first batch already needs rounded
    // values.
    for (int t = 0; t < c.threads; ++t) round_parameters(c, t);
    c.net = c.rounded;
    if (!state) c.state = nullptr;
  }
  std::barrier<> barrier(c.threads);
  c.barrier = &barrier;
  c.start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int t = 1; t < c.threads; ++t) pool.emplace_back([&c, t] { run_thread(c, t); });
  // The calling thread works as thread 0, so the barrier's count of c.threads is met with one
  // fewer started thread.
  run_thread(c, 0);
  for (auto& th : pool) th.join();
  run_result r{0, 0, 0, 0};
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
  for (thread_buffers* tb : c.per_thread) {
    r.loss += tb->loss_sum;
    r.error += tb->error_sum;
    r.positions += tb->positions;
    std::free(tb);
  }
  if (r.positions) {
    r.loss /= (double)r.positions;
    r.error /= (double)r.positions;
  }
  if (train) {
    // One step per batch, the same count that run_thread added to step0.
    state->step += (c.total + c.batch - 1) / c.batch;
    for (int t = 0; t < c.threads; ++t) {
      const int c0 = c.column_begin[t], w = c.column_begin[t + 1] - c0;
      for (int r = 0; r < fn_inputs; ++r) {
        // Without this copy the W0 training of the pass would be lost; B0, W1, B1, W2 and B2 were
        // updated in place.
        std::memcpy(&state->net.W0[r][c0], c.w0_slice[t] + (size_t)r * w, sizeof(float) * w);
        std::memcpy(&state->m.W0[r][c0], c.m0_slice[t] + (size_t)r * w, sizeof(float) * w);
        std::memcpy(&state->v.W0[r][c0], c.v0_slice[t] + (size_t)r * w, sizeof(float) * w);
      }
    }
  }
  for (float* p : c.w0_slice) std::free(p);
  for (float* p : c.w0_rounded) std::free(p);
  std::free(c.rounded);
  for (float* p : c.m0_slice) std::free(p);
  for (float* p : c.v0_slice) std::free(p);
  for (float* p : c.g0_slice) std::free(p);
  std::free(c.features);
  std::free(c.target);
  std::free(c.teacher);
  std::free(c.valid);
  std::free(c.buffer);
  std::free(c.gB0);
  return r;
}

}  // namespace

set_loss evaluate_set(const float_network* net, const std::vector<training_record>& records,
                      const training_settings& s) {
  if (records.empty()) return set_loss{0, 0, 0};
  // The null state and null order select a forward-only pass over the records as stored.
  const run_result r = run_pass(nullptr, net, records, nullptr, false, s, 0, 0);
  return set_loss{r.loss, r.error, r.positions};
}

void train_network(training_state* state, const std::vector<training_record>& train,
                   const std::vector<training_record>& validation, const training_settings& s) {
  const int64_t batches_per_epoch = ((int64_t)train.size() + s.batch_size - 1) / s.batch_size;
  const int64_t total_steps = batches_per_epoch * s.epochs;
  std::vector<uint32_t> order(train.size());
  // A baseline before the first epoch; a resumed run skips it.
  if (state->epochs_done == 0 && !validation.empty()) {
    const set_loss v = evaluate_set(&state->net, validation, s);
    std::fprintf(stderr, "epoch 0  validation loss %.4e  mean |score - teacher| %.1f\n", v.loss, v.score_error);
  }
  // A state that has already finished s.epochs epochs trains no further. To continue it, the epoch
  // count must be raised, which also stretches the learning-rate curve.
  for (int epoch = state->epochs_done + 1; epoch <= s.epochs; ++epoch) {
    // Restarting from the identity order and seeding by epoch makes the shuffle depend on the seed
    // and epoch alone, so a resumed run sees the order an unbroken run would.
    for (size_t i = 0; i < order.size(); ++i) order[i] = (uint32_t)i;
    std::mt19937_64 shuffle_rng(s.seed * 7919 + (uint64_t)epoch);
    // Fisher-Yates: each position from the last down swaps with one at or below it, so order stays
    // a permutation and each record is used once per epoch.
    for (size_t i = order.size(); i > 1; --i) {
      const size_t j = (size_t)(shuffle_rng() % i);
      std::swap(order[i - 1], order[j]);
    }
    const run_result r = run_pass(state, &state->net, train, order.data(), true, s, epoch, total_steps);
    // Set before the checkpoint is written, so that a resume starts with the following epoch.
    state->epochs_done = epoch;
    const set_loss v = validation.empty() ? set_loss{0, 0, 0} : evaluate_set(&state->net, validation, s);
    std::fprintf(stderr,
                 "\repoch %d  train loss %.4e  validation loss %.4e  validation mean |score - teacher| %.1f  "
                 "%.0f pos/s  (%.1f s)            \n",
                 epoch, r.loss, v.loss, v.score_error, r.positions / r.seconds, r.seconds);
    if (s.checkpoint_path && save_training_state(state, s.checkpoint_path) != 0)
      std::fprintf(stderr, "cannot write checkpoint %s\n", s.checkpoint_path);
  }
}

namespace {
// Leads a checkpoint file; load_training_state refuses a file that starts differently.
const char state_magic[8] = {'V', 'L', 'M', 'T', 'R', 'N', '0', '1'};
}

// Writes the raw struct to a temporary file and renames it over the target once it is complete, so
// a failed write leaves the previous checkpoint in place. A change to training_state's layout
// makes older files unreadable or misread.
int save_training_state(const training_state* state, const char* path) {
  const std::string temp = std::string(path) + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return -1;
  bool ok = std::fwrite(state_magic, sizeof state_magic, 1, f) == 1 && std::fwrite(state, sizeof *state, 1, f) == 1;
  // fclose comes first so that it runs even after a failed write; its result counts because
  // buffered data may reach the disk only then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return -1;
  }
  return 0;
}

int load_training_state(training_state* state, const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  char magic[8];
  // The checks stop at the first failure, so a wrong header leaves state untouched, while a file
  // cut short may leave it partly overwritten. Callers must not use the state after -1.
  const bool ok = std::fread(magic, sizeof magic, 1, f) == 1 && std::memcmp(magic, state_magic, 8) == 0 &&
                  std::fread(state, sizeof *state, 1, f) == 1;
  std::fclose(f);
  return ok ? 0 : -1;
}
