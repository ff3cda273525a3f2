// The page in a real browser: runs typed into it, compared at every wait with the program's own
// model run natively on the same answers, pixel for pixel; the chart with the golden picture of
// worked example 1; RES as the native run writes it; the catalogue editor and its storage; the
// failures shown on the page.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { pathToFileURL } = require('node:url');
const {
  sourceFolder, pageFolder, launch, serve, referenceRun, canvasDifference, seen, waitFor,
  typeAnswer, keepShot,
} = require('./browser.cjs');

const singleFile = pathToFileURL(path.join(pageFolder, 'orma.html')).href;
const goldenChart = path.join(sourceFolder, 'tests/chart/golden/example1.png');
const expectedReport = fs.readFileSync(path.join(sourceFolder, 'tests/dialog/expected/RES'));
const shippedCatalogue = fs.readFileSync(path.join(sourceFolder, 'data/DAT1'));
const version = /project\(orma VERSION ([0-9.]+)/.exec(
  fs.readFileSync(path.join(sourceFolder, 'CMakeLists.txt'), 'utf8'))[1];
const cp866 = new TextDecoder('ibm866');

// The standard run: material 1, 0.12 m, no changes, the report. Backspace corrects the
// material number, the thickness comes as a phone's keyboard sends text, and at the chart's
// pause a lone Cyrillic letter is typed: it shows and runs nothing.
const standardRun = [
  { wait: 'title screen', keys: '' },
  { wait: 'information screen', keys: '' },
  { wait: 'catalogue', keys: '' },
  { wait: 'material number', keys: '2\x7f1' },
  { wait: 'material change box', keys: '0' },
  { wait: 'thickness', keys: '.12', phone: true },
  { wait: 'thickness change box', keys: '0' },
  { wait: 'chart', keys: 'ж' },
  { wait: 'closing menu', keys: '0' },
];
const chartWait = 7;

async function expectScreen(page, picture, what) {
  assert.equal(await canvasDifference(page, picture), null, `${what}: ${picture}`);
}

// The cursor stands over the canvas at the text position, in whole canvas pixels.
async function expectCursorAt(page, shot, what) {
  const at = await page.evaluate(() => {
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const cursor = document.getElementById('cursor').getBoundingClientRect();
    return {
      x: (cursor.left - canvas.left) / (canvas.width / 640),
      y: (cursor.top - canvas.top) / (canvas.width / 640),
      shown: getComputedStyle(document.getElementById('cursor')).display !== 'none',
    };
  });
  assert.ok(at.shown, `${what}: the cursor is shown`);
  assert.deepEqual({ x: Math.round(at.x), y: Math.round(at.y) },
    { x: (shot.column - 1) * 8, y: (shot.row - 1) * 16 + 13 }, `${what}: the cursor's place`);
}

// Types the answers into the page from wait `first` (counted from 0) on, comparing each wait,
// before and after its answer is typed, with the native run; returns once the last answer's
// Enter is given.
async function typeRun(page, answers, reference, first = 0) {
  for (let i = first; i < first + answers.length; i += 1) {
    const answer = answers[i - first];
    const wait = reference.waits[i];
    const what = `wait ${i + 1} (${answer.wait})`;
    await waitFor(page, (n) => window.orma.reads >= n, i + 1);
    await expectScreen(page, reference.picture(wait.waiting), `${what}, waiting`);
    await expectCursorAt(page, wait.waiting, `${what}, waiting`);
    if (answer.check) await answer.check(page);
    await typeAnswer(page, answer.keys, { phone: answer.phone });
    await expectScreen(page, reference.picture(wait.typed), `${what}, typed`);
    await expectCursorAt(page, wait.typed, `${what}, typed`);
    await page.keyboard.press('Enter');
  }
}

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

test('a whole run typed into orma.html opened from disk is the native run, pixel for pixel',
  async () => {
    const reference = referenceRun(standardRun.map((a) => a.keys));
    assert.equal(reference.status, 0);
    assert.equal(reference.waits.length, standardRun.length);
    const context = await launch();
    try {
      const page = await context.newPage();
      await page.goto(singleFile);
      const answers = standardRun.map((answer) => ({ ...answer }));
      answers[0].check = () => keepShot(page, 'title');
      answers[chartWait].check = async () => {
        await expectScreen(page, goldenChart, 'the chart of worked example 1');
        await keepShot(page, 'chart');
      };
      await typeRun(page, answers, reference);

      await waitFor(page, () => window.orma.state === 'stopped');
      await expectScreen(page, reference.picture(reference.final), 'the stop');
      assert.ok(await page.isVisible('#again'), 'a new run is offered');
      await keepShot(page, 'stopped');

      const stored = await download(page, '#res-cp866');
      assert.equal(stored.name, 'RES');
      assert.ok(stored.bytes.equals(expectedReport), 'RES as stored is the native run\'s');
      assert.ok(stored.bytes.equals(fs.readFileSync(path.join(reference.folder, 'run/RES'))));
      const readable = await download(page, '#res-utf8');
      assert.equal(readable.bytes.toString('utf8'), cp866.decode(expectedReport));
    } finally {
      await context.close();
    }
  });

test('index.html with orma.js and orma.wasm from a web server shows the title screen, names '
  + 'the program and its version and links the manual', async () => {
  const reference = referenceRun(['']);
  const server = await serve(pageFolder);
  const context = await launch();
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}index.html`);
    await waitFor(page, () => window.orma.reads >= 1);
    await expectScreen(page, reference.picture(reference.waits[0].waiting), 'the title screen');
    assert.equal(await page.getAttribute('html', 'lang'), 'ru');
    assert.match(await page.title(), new RegExp(`^orma ${version.replace(/\./g, '\\.')} `));
    assert.match(await page.textContent('h1'), new RegExp(`orma ${version.replace(/\./g, '\\.')}`));
    assert.match(await page.textContent('header [lang="en"]'), /teaching program/);
    await page.click('a[href="#manual"]');
    assert.ok(await page.isVisible('#manual pre'), 'the manual opens');
    assert.match(await page.textContent('#manual pre'), /ORMA\(1\)[\s\S]*orma calc/);
  } finally {
    await context.close();
    await server.close();
  }
});

// Material 1 of the catalogue with a letter in its "G".
function catalogueWithALetter() {
  const text = cp866.decode(shippedCatalogue);
  const edited = text.replace(/^( +1\.│[^│]*│ +)2500\./m, '$125O0.');
  assert.notEqual(edited, text);
  return edited;
}

function cp866Bytes(text) {
  const table = new Map();
  for (let b = 0; b < 256; b += 1) table.set(cp866.decode(Uint8Array.of(b)), b);
  return Buffer.from(Array.from(text, (c) => table.get(c)));
}

test('a pause command naming DAT1 opens the editor; a letter in a number field then stops the '
  + 'run with F6103 on the page, as the native run stops', async () => {
  const edited = catalogueWithALetter();
  // The catalogue is edited at its own pause; the next reading of it, on the material dialog's
  // repetition, fails.
  const answers = [
    { wait: 'title screen', keys: '' },
    { wait: 'information screen', keys: '' },
    { wait: 'catalogue', keys: 'edit DAT1' },
    { wait: 'material number', keys: '1' },
    { wait: 'material change box', keys: '1' },
  ];
  const reference = referenceRun(answers.map((a) => a.keys), cp866Bytes(edited));
  assert.equal(reference.status, 1);
  assert.match(reference.failure, /run-time error F6103: READ\(DAT1\)/);

  const context = await launch();
  try {
    const page = await context.newPage();
    await page.goto(singleFile);
    await typeRun(page, answers.slice(0, 3), reference);
    await waitFor(page, () => window.orma.state === 'editing');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'dat1');
    await keepShot(page, 'editing');
    assert.equal((await page.inputValue('#dat1')).replace(/\n/g, '\r\n'),
      cp866.decode(shippedCatalogue));
    await page.fill('#dat1', edited.replace(/\r\n/g, '\n'));
    await page.click('#save');
    await typeRun(page, answers.slice(3), reference, 3);

    await waitFor(page, () => window.orma.state === 'failed');
    await expectScreen(page, reference.picture(reference.final), 'the screen at the failure');
    const shown = await page.textContent('#failure');
    assert.equal(shown, reference.failure.replace(/^\r\n/, ''));
    assert.ok(await page.isVisible('#again'), 'a new run is offered');
    assert.ok(!(await page.isVisible('#res-cp866')), 'no report is offered after a failure');
    await keepShot(page, 'failed');
  } finally {
    await context.close();
  }
});

test('the catalogue saved stays in the browser between visits, with a way back to the shipped '
  + 'one', async () => {
  const edited = catalogueWithALetter();
  const context = await launch();
  try {
    const page = await context.newPage();
    await page.goto(singleFile);
    await waitFor(page, () => window.orma.reads >= 1);
    await page.fill('#dat1', edited.replace(/\r\n/g, '\n'));
    await page.click('#save');

    await page.reload();
    await waitFor(page, () => window.orma.reads >= 1);
    assert.equal(await page.inputValue('#dat1'), edited.replace(/\r\n/g, '\n'));
    assert.match(await page.textContent('#catalogue-note'), /сохранённый в этом браузере/);
    // This run reads the stored catalogue at once.
    await page.keyboard.press('Enter');
    await waitFor(page, () => window.orma.reads >= 2);
    await page.keyboard.press('Enter');
    await waitFor(page, () => window.orma.state === 'failed');
    assert.match(await page.textContent('#failure'), /^run-time error F6103: READ\(DAT1\)/);

    await page.click('#shipped');
    assert.equal(await page.inputValue('#dat1'),
      cp866.decode(shippedCatalogue).replace(/\r\n/g, '\n'));
    assert.equal(await page.evaluate(() => localStorage.getItem('orma.DAT1')), null);
    await page.click('#again');
    for (let read = 1; read <= 3; read += 1) {
      await waitFor(page, (n) => window.orma.reads >= n, read);
      await page.keyboard.press('Enter');
    }
    await waitFor(page, () => window.orma.reads >= 4);
    assert.equal((await seen(page)).state, 'waiting', 'the shipped catalogue is read again');
  } finally {
    await context.close();
  }
});

test('Ctrl-Z or Ctrl-D at a number prompt ends the input as in the terminal, and a new run '
  + 'starts afresh', async () => {
  const reference = referenceRun(['', '', '']);
  assert.equal(reference.status, 1);
  const context = await launch();
  try {
    const page = await context.newPage();
    await page.goto(singleFile);
    for (const key of ['Control+z', 'Control+d']) {
      for (let read = 1; read <= 3; read += 1) {
        await waitFor(page, (n) => window.orma.reads >= n, read);
        await page.keyboard.press('Enter');
      }
      await waitFor(page, () => window.orma.reads >= 4);
      await page.keyboard.press(key);
      await waitFor(page, () => window.orma.state === 'failed');
      assert.equal(await page.textContent('#failure'), reference.failure.replace(/^\r\n/, ''),
        key);
      await expectScreen(page, reference.picture(reference.final), `the screen after ${key}`);
      await page.click('#again');
      await waitFor(page, () => window.orma.reads === 1);
      await expectScreen(page, reference.picture(reference.waits[0].waiting), 'a new run');
    }
  } finally {
    await context.close();
  }
});

test('the screen is shown at the largest whole zoom that fits the window, unsmoothed, the keys '
  + 'staying with the program', async () => {
  const reference = referenceRun(['', '']);
  const sizes = [
    { viewport: { width: 1400, height: 1200 }, deviceScaleFactor: 1 },
    { viewport: { width: 1000, height: 900 }, deviceScaleFactor: 2 },
    { viewport: { width: 500, height: 600 }, deviceScaleFactor: 1 },
  ];
  for (const size of sizes) {
    const what = `${size.viewport.width} x ${size.viewport.height} at ${size.deviceScaleFactor}`;
    const context = await launch(size);
    try {
      const page = await context.newPage();
      await page.goto(singleFile);
      await waitFor(page, () => window.orma.reads >= 1);
      const shown = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        return {
          zoom: box.width * window.devicePixelRatio / canvas.width,
          rowsZoom: box.height * window.devicePixelRatio / canvas.height,
          left: box.left, top: box.top,
          ratio: window.devicePixelRatio,
          width: document.documentElement.clientWidth, height: window.innerHeight,
          rendering: getComputedStyle(canvas).imageRendering,
        };
      });
      assert.ok(Number.isInteger(shown.zoom) && shown.zoom >= 1, `${what}: zoom ${shown.zoom}`);
      assert.equal(shown.rowsZoom, shown.zoom, what);
      assert.equal(shown.rendering, 'pixelated', what);
      // The graphics screen, the taller one, fits the window within the page's margins at this
      // zoom and would not at the next.
      const fits = (zoom) => 2 * shown.left + 640 * zoom / shown.ratio <= shown.width
        && shown.top + 480 * zoom / shown.ratio <= shown.height;
      assert.ok(shown.zoom === 1 || fits(shown.zoom), `${what}: zoom ${shown.zoom} fits`);
      assert.ok(!fits(shown.zoom + 1), `${what}: zoom ${shown.zoom + 1} would fit as well`);
      // A click beside the screen does not take the keys from the program.
      await page.click('h1');
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.orma.reads >= 2);
      await expectScreen(page, reference.picture(reference.waits[1].waiting), what);
      if (size.deviceScaleFactor === 1 && shown.zoom === 2) await keepShot(page, 'information');
    } finally {
      await context.close();
    }
  }
});
