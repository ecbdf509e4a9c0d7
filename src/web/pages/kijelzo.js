'use strict';
// The big screen: both slides side by side, each with the runner on it, the last time, the error
// flag, whether it is armed and as much of its ranking as fits.

const ERROR_TEXT = 'Hiba!';
const NO_TIME = '–';
let lastState = null;

function renderRanking(list, rows) {
  const fragment = document.createDocumentFragment();
  for (const row of rows) {
    const item = el('li');
    item.appendChild(el('span', 'hely', row.place + '.'));
    item.appendChild(el('span', 'rajtszam', row.startNumber));
    item.appendChild(el('span', 'nev', row.name));
    item.appendChild(el('span', 'ido', row.time));
    fragment.appendChild(item);
  }
  list.replaceChildren(fragment);
  // As many rows as fit, each whole: the rows that would spill over are left out.
  while (list.lastElementChild && list.scrollHeight > list.clientHeight + 1) list.lastElementChild.remove();
}

function renderSlide(section, slide) {
  section.querySelector('.versenyzo .rajtszam').textContent = slide.startNumber;
  section.querySelector('.versenyzo .nev').textContent = slide.name;
  section.querySelector(':scope > .ido').textContent = slide.time || NO_TIME;
  const error = section.querySelector('.hiba');
  error.textContent = slide.error ? ERROR_TEXT : '';
  error.classList.toggle('lathato', slide.error);
  section.querySelector('.elesitve').hidden = !slide.armed;
  section.classList.toggle('eles', slide.armed);
  renderRanking(section.querySelector('.rangsor'), slide.ranking);
}

function render(state) {
  lastState = state;
  document.getElementById('elavult').hidden = state.plcOk;
  for (const slide of state.slides) {
    const section = document.getElementById('palya-' + slideClass(slide.slide));
    if (section) renderSlide(section, slide);
  }
}

window.addEventListener('resize', () => { if (lastState) render(lastState); });
connectLive(['allapot'], { allapot: render });
