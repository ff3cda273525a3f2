// What the page's tests share: Debian's chromium driven through playwright-core, a small web
// server on the loopback address, the native model run that the page is compared with, and the
// comparison of the page's canvas with a PNG, pixel for pixel.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

/** A folder or program the tests are told of in the environment. */
function given(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (web/page-tests sets it)`);
  return path.resolve(value);
}

const sourceFolder = given('ORMA_SOURCE_DIR');
const pageFolder = given('ORMA_PAGE');

/** The program `name` along PATH; the tests use the system's browser, never one of their own. */
function onPath(name) {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(folder, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH (Debian package chromium)`);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orma-page-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

/**
 * A fresh browser profile in headless chromium: the page's storage starts empty. The sandbox
 * is left out only for root, which chromium refuses to sandbox (playwright itself would leave it
 * out always).
 */
async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'),
    headless: true,
    chromiumSandbox: true,
    args: flags,
    viewport: { width: 1400, height: 1200 },
    acceptDownloads: true,
    ...options,
  });
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

/** Serves the files of `folder` on 127.0.0.1 at a free port until close(). */
async function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname) || 'index.html';
    const file = path.join(folder, name);
    if (!fs.existsSync(file) || !contentTypes[path.extname(name)]) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': contentTypes[path.extname(name)] });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * The native model run of the same answers (UTF-8, DEL for Backspace): its manifest, with the
 * folder of its pictures. `edited` is the catalogue a pause command naming DAT1 leaves.
 */
function referenceRun(answers, edited) {
  const folder = fs.mkdtempSync(path.join(scratch, 'reference-'));
  const args = [folder];
  if (edited !== undefined) {
    const file = path.join(folder, 'edited-DAT1');
    fs.writeFileSync(file, edited);
    args.push(file);
  }
  execFileSync(given('ORMA_REFERENCE'), args, { input: answers.map((a) => `${a}\n`).join('') });
  const run = JSON.parse(fs.readFileSync(path.join(folder, 'run.json'), 'utf8'));
  run.folder = folder;
  run.picture = (shot) => path.join(folder, shot.png);
  return run;
}

/**
 * How the page's canvas differs from the PNG: null when every pixel is the same. The PNG is
 * decoded by the browser itself, without colour conversion.
 */
async function canvasDifference(page, pngFile) {
  const png = fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (encoded) => {
    const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const { width, height } = bitmap;
    const screen = document.getElementById('screen');
    if (screen.width !== width || screen.height !== height) {
      return `the canvas is ${screen.width} x ${screen.height}, the picture ${width} x ${height}`;
    }
    const decoded = new OffscreenCanvas(width, height).getContext('2d');
    decoded.drawImage(bitmap, 0, 0);
    const want = decoded.getImageData(0, 0, width, height).data;
    const got = screen.getContext('2d').getImageData(0, 0, width, height).data;
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]
          || got[i + 3] !== 255) {
        differing += 1;
        if (first === null) {
          const pixel = i / 4;
          const rgb = (data) => Array.from(data.subarray(i, i + 3));
          first = `(${pixel % width}, ${Math.floor(pixel / width)}): ${rgb(got)} instead of `
            + `${rgb(want)}`;
        }
      }
    }
    return differing === 0 ? null : `${differing} pixels differ, the first at ${first}`;
  }, png);
}

/** What the page has done so far (window.orma of page.js), less the program itself. */
function seen(page) {
  return page.evaluate(() => {
    const { module, ...rest } = window.orma;
    return rest;
  });
}

/** Waits until the page shows the state, or the read, asked for. */
async function waitFor(page, condition, argument) {
  await page.waitForFunction(condition, argument, { timeout: 20000, polling: 'raf' });
}

/**
 * Types one answer as the user would: key presses, or as a phone's on-screen keyboard gives
 * text (input events only); DEL in the answer is the Backspace key. Returns once the program
 * has taken every byte of it.
 */
async function typeAnswer(page, answer, { phone = false } = {}) {
  const before = (await seen(page)).keysTaken;
  let bytes = 0;
  for (const part of answer.split(/(\x7f)/)) {
    if (part === '') continue;
    if (part === '\x7f') {
      await page.keyboard.press('Backspace');
      bytes += 1;
    } else {
      if (phone) await page.keyboard.insertText(part);
      else await page.keyboard.type(part);
      bytes += Buffer.byteLength(part);
    }
  }
  await waitFor(page, (n) => window.orma.keysTaken >= n, before + bytes);
}

/** Keeps a screenshot for a person to look at, when ORMA_WEB_SHOTS names a folder. */
async function keepShot(page, name) {
  const folder = process.env.ORMA_WEB_SHOTS;
  if (!folder) return;
  fs.mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: path.join(folder, `${name}.png`) });
}

module.exports = {
  sourceFolder, pageFolder, scratch, launch, serve, referenceRun, canvasDifference, seen, waitFor,
  typeAnswer, keepShot,
};
