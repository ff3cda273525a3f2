// Measures the page (web/bench): its size, the time from loading it to the first screen, a
// keystroke's echo, and a whole scripted run of the program inside the page against the same
// run native and in process (bench_dialog wholeRun, when its path is given).
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pageFolder, launch, serve, waitFor } = require('./browser.cjs');

const loads = 10;
const echoes = 40;
const runs = 300;
// The standard run's answers, each ended by Enter.
const script = ['', '', '', '1', '0', '.12', '0', '', '0'].map((a) => `${a}\r`).join('');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(2)} ms`;

function sizes() {
  for (const name of ['orma.html', 'index.html', 'orma.js', 'orma.wasm']) {
    const bytes = fs.readFileSync(path.join(pageFolder, name));
    const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`${name.padEnd(11)} ${(bytes.length / 1024).toFixed(1).padStart(6)} KB, `
      + `gzipped ${(gzipped / 1024).toFixed(1).padStart(6)} KB`);
  }
}

// From the start of the navigation to the title screen painted, the page served from 127.0.0.1.
async function loadTimes(context, server) {
  for (const name of ['orma.html', 'index.html']) {
    const times = [];
    for (let i = 0; i < loads; i += 1) {
      const page = await context.newPage();
      await page.goto(`${server.url}${name}`);
      await waitFor(page, () => window.orma.firstScreenMs !== null);
      times.push(await page.evaluate(() => window.orma.firstScreenMs));
      await page.close();
    }
    console.log(`load to first screen, ${name}: median ${ms(median(times))}, `
      + `slowest ${ms(Math.max(...times))} (${loads} loads)`);
  }
}

// From the keystroke's event to its echo painted into the canvas; the frame the echo is
// painted in is the event's own when it is painted before the next animation frame begins.
async function echoTimes(page) {
  await waitFor(page, () => window.orma.reads >= 1);
  await page.evaluate(() => {
    window.orma.echoMs.length = 0;
    window.echoBeforeFrame = [];
    window.addEventListener('keydown', () => {
      const paints = window.orma.paints;
      requestAnimationFrame(() => window.echoBeforeFrame.push(window.orma.paints > paints));
    }, true);
  });
  for (let i = 0; i < echoes; i += 1) {
    await page.keyboard.type(String(i % 10));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  }
  const { times, frames } = await page.evaluate(() => ({
    times: window.orma.echoMs, frames: window.echoBeforeFrame,
  }));
  const within = frames.filter((x) => x).length;
  console.log(`keystroke echo: median ${ms(median(times))}, slowest ${ms(Math.max(...times))}; `
    + `${within} of ${frames.length} painted before the next frame`);
}

// The program's whole run in the page, answered from a script and not painted.
async function scriptedRun(page, nativeBench) {
  const perRun = await page.evaluate(({ answers, count }) => {
    const program = window.orma.module;
    const size = program.lengthBytesUTF8(answers) + 1;
    const pointer = program._malloc(size);
    program.stringToUTF8(answers, pointer, size);
    for (let i = 0; i < 20; i += 1) program._orma_scripted_run(pointer);
    const start = performance.now();
    let failed = 0;
    for (let i = 0; i < count; i += 1) failed += program._orma_scripted_run(pointer);
    const elapsed = performance.now() - start;
    program._free(pointer);
    if (failed !== 0) throw new Error(`${failed} scripted runs failed`);
    return elapsed / count;
  }, { answers: script, count: runs });
  let line = `whole scripted run in the page: ${ms(perRun)}`;
  if (nativeBench) {
    // The same work natively: console output drawn into the screen, the answers echoed there.
    const report = JSON.parse(execFileSync(nativeBench,
      ['--benchmark_filter=^wholeRunOnScreen$', '--benchmark_format=json'], { encoding: 'utf8' }));
    const native = report.benchmarks[0];
    const nativeMs = native.cpu_time / { ns: 1e6, us: 1e3, ms: 1 }[native.time_unit];
    line += `, the same run native in process ${ms(nativeMs)} CPU: `
      + `${(perRun / nativeMs).toFixed(2)}x`;
  }
  console.log(line);
}

async function main() {
  sizes();
  const server = await serve(pageFolder);
  const context = await launch();
  try {
    await loadTimes(context, server);
    const page = await context.newPage();
    await page.goto(`${server.url}orma.html`);
    await echoTimes(page);
    await scriptedRun(page, process.argv[2]);
  } finally {
    await context.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
